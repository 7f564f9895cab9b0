// Draws the program's pictures and writes its help document into the assets folder.
// Run by hand after a change (target make_assets); the results are kept in the repository.
//   make_assets <assets folder>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <cstdio>

#include "assets/tools/DemoDocuments.h"
#include "assets/tools/PdfMaker.h"

namespace {

// The assets folder; main sets it before any drawing function runs, because save and helpDocument
// build their paths from it.
QString folder;

// No format is passed, so the extension decides it. JPEG gets quality 92, other formats the
// default. A failed write is only reported on stderr, and the run goes on.
void save(const QImage& image, const QString& name) {
  const QString path = folder + "/" + name;
  if (!image.save(path, nullptr, name.endsWith(".jpg") ? 92 : -1))
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(fill);
  return image;
}

// A database drum: three stacked discs.
void drum(QPainter& p, QRectF r, QColor body, QColor edge) {
  // Painted in layers. lid is a quarter of the height. The body rectangle and bottom ellipse are
  // outlined, then a pen-less fill, inset one pixel, covers the rectangle's outline and the upper
  // arc of the bottom ellipse. The sides are redrawn, a lighter top ellipse caps the drum, and a
  // lower half arc at a third of the height marks a middle disc. For (4, 2, 15, 16): lid is 4, the
  // body runs from y 4 to 16, the top ellipse from y 2 to 6 and the band from y 7.3 to 11.3.
  p.setPen(QPen(edge, 1));
  p.setBrush(body);
  const qreal lid = r.height() / 4;
  p.drawRect(QRectF(r.left(), r.top() + lid / 2, r.width(), r.height() - lid));
  p.drawEllipse(QRectF(r.left(), r.bottom() - lid, r.width(), lid));
  p.setPen(Qt::NoPen);
  p.drawRect(QRectF(r.left() + 1, r.top() + lid / 2, r.width() - 1, r.height() - lid));
  p.setPen(QPen(edge, 1));
  p.drawLine(QPointF(r.left(), r.top() + lid / 2), QPointF(r.left(), r.bottom() - lid / 2));
  p.drawLine(QPointF(r.right(), r.top() + lid / 2), QPointF(r.right(), r.bottom() - lid / 2));
  p.setBrush(body.lighter(130));
  p.drawEllipse(QRectF(r.left(), r.top(), r.width(), lid));
  p.setBrush(Qt::NoBrush);
  p.drawArc(QRectF(r.left(), r.top() + r.height() / 3, r.width(), lid), 180 * 16, 180 * 16);
}

// The handle runs along the lower-right diagonal from 0.72 × radius, about on the ring, to 1.9 ×
// radius. For radius 22 at (82, 70) that is from (97.8, 85.8) to (123.8, 111.8).
void magnifier(QPainter& p, QPointF centre, qreal radius, QColor ring, qreal width) {
  p.setPen(QPen(ring, width, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(QColor(220, 235, 255, 160));
  p.drawEllipse(centre, radius, radius);
  const qreal d = radius * 0.72;
  p.drawLine(centre + QPointF(d, d), centre + QPointF(radius * 1.9, radius * 1.9));
}

// Emblem.png, 217 × 133: a page with its top-right corner cut from (82, 14) to (100, 32), text
// lines, a red "PDF", the magnifier, and the lettering from x 112 on.
void emblem() {
  QImage image = canvas(217, 133);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // A page with text lines, and the magnifier over it.
  p.setPen(QPen(QColor(70, 70, 70), 2));
  p.setBrush(Qt::white);
  QPainterPath page;
  page.moveTo(22, 14);
  page.lineTo(82, 14);
  page.lineTo(100, 32);
  page.lineTo(100, 118);
  page.lineTo(22, 118);
  page.closeSubpath();
  p.drawPath(page);
  p.setPen(QPen(QColor(160, 160, 160), 3));
  // Seven lines, at y 44, 54, … 104.
  for (int y = 44; y < 110; y += 10) p.drawLine(32, y, 90, y);
  p.setPen(QPen(QColor(200, 30, 30), 1));
  p.setFont(QFont("DejaVu Sans", 11, QFont::Bold));
  p.drawText(QRect(30, 18, 50, 18), Qt::AlignLeft, "PDF");
  magnifier(p, QPointF(82, 70), 22, QColor(30, 60, 120), 6);
  p.setPen(QColor(30, 40, 80));
  p.setFont(QFont("DejaVu Sans", 17, QFont::Bold));
  p.drawText(QRect(112, 38, 104, 30), Qt::AlignLeft | Qt::AlignVCenter, "Varnik");
  p.setPen(QColor(200, 30, 30));
  p.drawText(QRect(112, 66, 104, 30), Qt::AlignLeft | Qt::AlignVCenter, "PDF");
  save(image, "Emblem.png");
}

void databaseRow() {
  // Pure red is the background the list replaces by its brush colour: drawn without
  // smoothing, so every background pixel stays exactly (255, 0, 0).
  QImage image = canvas(24, 21, QColor(255, 0, 0));
  QPainter p(&image);
  // The drum and bar are drawn without antialiasing too: blended edge pixels would no longer be
  // exactly red, and replacePureRed would leave them as a reddish fringe.
  drum(p, QRectF(4, 2, 15, 16), QColor(60, 110, 190), QColor(20, 40, 90));
  p.setPen(QColor(250, 200, 40));
  p.drawLine(8, 11, 15, 11);
  save(image, "Datenbankzeile.png");
}

// One block per glyph file, each with its own image and painter. Most glyphs are 24 × 24 on a
// transparent ground; the font-size glyphs, corner, topic bar and banner have their own sizes.
void glyphs() {
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 90));
    // Each tooth is drawn pointing up from the translated centre, then the painter turns 45°;
    // after eight turns it is back at 0°.
    for (int i = 0; i < 8; ++i) {
      p.drawRect(QRectF(-2.2, -11, 4.4, 6));
      p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 7.5, 7.5);
    p.setBrush(QColor(230, 230, 230));
    p.drawEllipse(QPointF(0, 0), 3, 3);
    save(image, "Einstellungen.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    magnifier(p, QPointF(10, 10), 6.5, QColor(30, 60, 120), 2.5);
    save(image, "Suchen.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drum(p, QRectF(2, 3, 14, 17), QColor(60, 110, 190), QColor(20, 40, 90));
    p.setPen(QPen(QColor(20, 140, 40), 3));
    p.drawLine(QPointF(18, 11), QPointF(18, 21));
    p.drawLine(QPointF(13, 16), QPointF(23, 16));
    save(image, "NeueDB.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 110, 60), 2.5));
    // Qt arcs are in sixteenths of a degree, counterclockwise from three o'clock. This one starts
    // at 30° and spans 280°, leaving an 80° gap on the right; the arrowhead sits near its 30° end.
    p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 280 * 16);
    p.setBrush(QColor(20, 110, 60));
    QPolygonF head;
    head << QPointF(15, 2) << QPointF(22, 6) << QPointF(15, 10);
    p.drawPolygon(head);
    save(image, "Neuindizieren.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(6, 6, 18, 18);
    p.drawLine(18, 6, 6, 18);
    save(image, "Schliessen.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(240, 200, 80));
    QPolygonF shape;
    shape << QPointF(2, 6) << QPointF(9, 6) << QPointF(11, 8) << QPointF(22, 8) << QPointF(22, 20)
          << QPointF(2, 20);
    p.drawPolygon(shape);
    save(image, "Ordner.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 20, 20), 1));
    p.setBrush(QColor(200, 40, 40));
    QPolygonF ribbon;
    ribbon << QPointF(6, 2) << QPointF(18, 2) << QPointF(18, 22) << QPointF(12, 16)
           << QPointF(6, 22);
    p.drawPolygon(ribbon);
    save(image, "Lesezeichen.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(20, 70, 140), 1.5));
    p.setBrush(QColor(140, 190, 240));
    p.drawEllipse(QRectF(2, 2, 20, 20));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(7, 2, 10, 20));
    p.drawLine(2, 12, 22, 12);
    p.drawLine(4, 7, 20, 7);
    p.drawLine(4, 17, 20, 17);
    save(image, "Internet.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(70, 70, 70), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4, 2, 14, 19));
    p.setPen(QPen(QColor(20, 120, 40), 2.5));
    p.drawLine(QPointF(11, 7), QPointF(11, 17));
    p.drawLine(QPointF(7, 13), QPointF(11, 17));
    p.drawLine(QPointF(15, 13), QPointF(11, 17));
    save(image, "Laden.png");
  }
  {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 120), 2));
    // Bars 4, 7, 10 and 13 pixels long, at y 5, 10, 15 and 20.
    for (int i = 0; i < 4; ++i) p.drawLine(4, 5 + 5 * i, 8 + 3 * i, 5 + 5 * i);
    p.drawLine(18, 4, 18, 20);
    p.drawLine(14, 16, 18, 20);
    p.drawLine(22, 16, 18, 20);
    save(image, "Sortieren.png");
  }
  // "+" gets a 15-point "A" and a vertical stroke across the dash; "-" gets an 11-point "A" and
  // the dash alone.
  for (auto [name, sign] :
       {std::pair{"Schrift_groesser.png", "+"}, std::pair{"Schrift_kleiner.png", "-"}}) {
    QImage image = canvas(36, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(30, 40, 80));
    p.setFont(QFont("DejaVu Sans", sign[0] == '+' ? 15 : 11, QFont::Bold));
    p.drawText(QRect(0, 0, 22, 24), Qt::AlignCenter, "A");
    p.setPen(QPen(QColor(20, 120, 40), 2.5));
    p.drawLine(24, 12, 34, 12);
    if (sign[0] == '+') p.drawLine(29, 7, 29, 17);
    save(image, name);
  }
  {
    QImage image = canvas(27, 26);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 144, 0));
    QPolygonF corner;
    // The triangle fills the upper-right half of the image.
    corner << QPointF(0, 0) << QPointF(27, 0) << QPointF(27, 26);
    p.drawPolygon(corner);
    p.setBrush(QColor(30, 60, 120));
    p.drawEllipse(QPointF(20, 6), 3.5, 3.5);
    save(image, "Ecke.png");
  }
  // The two address glyphs differ only in the circle's fill.
  for (auto [name, fill] : {std::pair{"Adresse_gruen.png", QColor(30, 160, 60)},
                            std::pair{"Adresse_weiss.png", QColor(250, 250, 250)}}) {
    QImage image = canvas(24, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(fill);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.drawLine(8, 12, 16, 12);
    p.drawLine(13, 9, 16, 12);
    p.drawLine(13, 15, 16, 12);
    save(image, name);
  }
  {
    QImage image = canvas(64, 24);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 120), 1));
    p.setBrush(QColor(210, 225, 250));
    p.drawRoundedRect(QRectF(1, 3, 62, 18), 6, 6);
    p.setBrush(QColor(30, 60, 120));
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(14 + 18 * i, 12), 3, 3);
    save(image, "Thema.png");
  }
  {
    // Covers the notes about the file-list builder when the existing list is kept.
    QImage image = canvas(500, 74, QColor(250, 250, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 120, 50), 2));
    p.drawRect(1, 1, 497, 71);
    p.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
    p.drawText(QRect(0, 0, 500, 74), Qt::AlignCenter,
               QString::fromUtf8("Die vorhandene Hauptdateienliste wird verwendet."));
    save(image, "Liste_vorhanden.png");
  }
}

// Browser symbols: plain round marks with the initials, no maker's logo.
void browserSymbols() {
  // The file names end in .jpg, so the symbols are saved at quality 92 on a white ground.
  struct Symbol {
    const char* file;
    const char* text;
    QColor colour;
  };
  const Symbol symbols[] = {
      {"Browser_standard.jpg", "S", QColor(90, 90, 90)},
      {"Browser_ie.jpg", "IE", QColor(30, 110, 200)},
      {"Browser_edge.jpg", "Ed", QColor(20, 140, 160)},
      {"Browser_chrome.jpg", "Ch", QColor(60, 150, 70)},
      {"Browser_opera.jpg", "O", QColor(190, 30, 40)},
      {"Browser_safari.jpg", "Sa", QColor(40, 120, 220)},
      {"Browser_firefox.jpg", "Ff", QColor(230, 120, 20)},
  };
  for (const Symbol& s : symbols) {
    QImage image = canvas(40, 40, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(s.colour);
    p.drawEllipse(QRectF(2, 2, 36, 36));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 12, QFont::Bold));
    p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, s.text);
    save(image, s.file);
  }
  // A blank white symbol of the same size.
  save(canvas(40, 40, Qt::white), "Browser_leer.jpg");
}

void helpDocument() {
  // The HTML is read from the tools subfolder as UTF-8, and the PDF is written to the assets
  // folder itself. A missing source returns before writing, which leaves any earlier PDF in place.
  QFile source(folder + "/tools/Hilfe_Varnik_PDF.html");
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "missing tools/Hilfe_Varnik_PDF.html\n");
    return;
  }
  pdfmaker::writeHtmlDocument(folder + "/Hilfe_Varnik_PDF.pdf", QString::fromUtf8(source.readAll()),
                              "Hilfe zu Varnik-PDF");
}

}  // namespace

int main(int argc, char** argv) {
  // This must be set before QGuiApplication is built, since the application reads it. The
  // offscreen platform lets the tool draw and print without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  // Exactly three arguments with "demo" first are checked before the usage test, so that form
  // never treats "demo" as an assets folder.
  if (argc == 3 && QByteArray(argv[1]) == "demo") {
    // The documents of the demo drive: make_assets demo <folder>
    const int written = pdfmaker::writeDemoDocuments(QString::fromLocal8Bit(argv[2]));
    std::printf("%d documents\n", written);
    // Exit 1 when no document was written.
    return written > 0 ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_assets <assets folder> | make_assets demo <folder>\n");
    return 2;
  }
  // Set before the drawing calls, whose order only decides the order of files and messages.
  folder = QString::fromLocal8Bit(argv[1]);
  emblem();
  databaseRow();
  glyphs();
  browserSymbols();
  helpDocument();
  return 0;
}
