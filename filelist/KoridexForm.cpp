#include "filelist/KoridexForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "common/KoridexOutputs.h"
#include "common/MachPause.h"
#include "common/WriteToStream.h"
#include "filelist/DriveFileList.h"
#include "filelist/ProgressForm.h"
#include "platform/classlib/ClassLib.h"
#include "platform/classlib/Dialogs.h"
#include "platform/classlib/GuardedEvents.h"
#include "platform/files/DriveMap.h"
#include "platform/files/ElevatedFile.h"
#include "platform/ntfs/VolumeRights.h"

namespace {

const char kAdminMessage[] =
    "Starten Sie das Programm mit Adminrechten! Rechte Maustaste und im Menü auf \"Als "
    "Administrator ausführen\" klicken.";

// The list is written in slices of this many bytes.
constexpr size_t kWriteSliceBytes = 1 << 20;

QString withTrailingBackslash(QString folder) {
  if (!folder.endsWith('\\')) folder += '\\';
  return folder;
}

}  // namespace

KoridexSurroundings KoridexSurroundings::ofProcess() {
  KoridexSurroundings s;
  s.arguments = QCoreApplication::arguments().mid(1);
  s.executableFolder = QCoreApplication::applicationDirPath();
  s.isUserAdmin = [] { return platform::canObtainVolumeRights(); };
  s.terminate = [] { QCoreApplication::quit(); };
  return s;
}

TMainForm::TMainForm(KoridexSurroundings surroundings, QWidget* parent)
    : QWidget(parent), surroundings_(std::move(surroundings)) {
  resize(438, 222);
  Label1 = new QLabel(
      "Liest die Dateiliste eines NTFS-Laufwerks direkt aus der "
      "Master-File-Table.",
      this);
  Label1->setTextFormat(Qt::PlainText);
  QFont font("Arial Unicode MS");
  font.setPixelSize(18);
  Label1->setFont(font);
  Label1->setWordWrap(true);
  sb = new QStatusBar(this);
  sb->setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 0, 0);
  layout->addWidget(Label1, 1);
  layout->addWidget(sb);
  tm = new platform::TTimer(this);
  tm->setEnabled(false);
  tm->setInterval(1000);
  connect(tm, &platform::TTimer::OnTimer, this, &TMainForm::tmTimer);
  MachPause1 = new TMachPause(this);
  MachPause1->setInterval(1000);
  frm_Progress = new Tfrm_Progress(this);
  frm_Progress->hide();
  if (const QScreen* screen = this->screen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  FormCreate();
}

TMainForm::~TMainForm() {
  if (!state_.DriveArgument.isEmpty()) platform::releaseHeldVolume(state_.DriveArgument.at(0));
}

filelist::VolumeApi& TMainForm::volumes() const {
  return surroundings_.volumes ? *surroundings_.volumes : filelist::systemVolumeApi();
}

void TMainForm::FormCreate() {
  const QStringList& args = surroundings_.arguments;
  if (args.size() >= 2 && !args.at(1).isEmpty()) {
    state_.BaseFolder = withTrailingBackslash(
        platform::DriveMap::toWindowsPath(QDir(surroundings_.executableFolder).absolutePath()));
    state_.DriveArgument = args.at(1);
    state_.DriveRoot = args.at(1) + ":\\";
  }
  const bool admin = surroundings_.isUserAdmin ? surroundings_.isUserAdmin() : false;
  // The rights are asked for now, before the window shows, as the system asks before an
  // elevated program starts; a question declined or refused ends the program at once, with
  // pkexec's answer as its exit code, which the main program reads and tells the user.
  const platform::VolumeRightsAnswer rights =
      admin && !state_.DriveArgument.isEmpty() ? volumes().ObtainVolume(state_.DriveArgument.at(0))
                                               : platform::VolumeRightsAnswer::NotNeeded;
  if (rights == platform::VolumeRightsAnswer::Declined ||
      rights == platform::VolumeRightsAnswer::NotGranted) {
    exitCode_ = rights == platform::VolumeRightsAnswer::Declined ? 126 : 127;
    refused_ = true;
    if (surroundings_.terminate) QTimer::singleShot(0, this, surroundings_.terminate);
    return;
  }
  if (!admin || rights == platform::VolumeRightsAnswer::CannotAsk) {
    platform::MessageBoxW(nullptr, QString::fromUtf8(kAdminMessage), platform::applicationTitle(),
                          platform::MB_OK);
    refused_ = true;
    if (surroundings_.terminate) QTimer::singleShot(0, this, surroundings_.terminate);
    return;
  }
  if (state_.BaseFolder.isEmpty())
    state_.BaseFolder = platform::DriveMap::toWindowsPath(QDir::currentPath());
  state_.BaseFolder = withTrailingBackslash(state_.BaseFolder);
}

void TMainForm::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (!firstPaintPending_ || refused_) return;
  firstPaintPending_ = false;
  if (state_.DriveRoot.isEmpty()) return;
  setWindowTitle(filelist::BuilderCaption(state_.DriveRoot));
  // The work starts right after this paint has been drawn, so it does not run inside the
  // paint handler of the window it keeps repainting.
  QTimer::singleShot(0, this, [this] {
    platform::guarded([this] {
      ScanDrive();
      BuildAndWriteFileList();
    });
  });
}

void TMainForm::showStatus(int64_t count, bool finished) {
  sb->showMessage(
      filelist::BuilderStatusLine(platform::GetTickCount() - state_.StartTick, count, finished));
}

void TMainForm::ScanDrive() {
  if (state_.DriveRoot.isEmpty()) return;
  volume_.reset();
  records_.reset();
  volume_ = std::make_unique<filelist::TNTFSVolume>(state_.DriveRoot, volumes());
  records_ = std::make_unique<filelist::DriveRecords>();
  tm->setEnabled(true);
  state_.StartTick = platform::GetTickCount();
  sb->clearMessage();
  frm_Progress->setWindowTitle(state_.DriveRoot);
  volume_->ScanProgress = 0;
  frm_Progress->ResetProgressbar();
  frm_Progress->centreOn(this);
  frm_Progress->show();
  frm_Progress->setWindowTitle("Ordner und Dateinamen von: " + state_.DriveRoot +
                               " werden eingelesen");
  const std::function<void()> processMessages = [] { platform::ProcessMessages(); };
  // The records keep only what the list needs; their names keep the leading "\\", since the
  // list takes the paths alone.
  records_->Scan(*volume_, processMessages);
  records_->BuildFullPaths(processMessages);
  // The walk is over: the volume opened for it is given back.
  platform::releaseHeldVolume(state_.DriveArgument.at(0));
  tm->setEnabled(false);
}

void TMainForm::tmTimer() {
  if (volume_) frm_Progress->progress->setValue(int(qRound(volume_->ScanProgress)) / 2);
}

void TMainForm::BuildAndWriteFileList() {
  if (!records_) return;
  auto paths = std::make_unique<filelist::SortedPathList>(*records_);
  setWindowTitle(filelist::BuilderCaption(state_.DriveRoot));
  frm_Progress->setWindowTitle("Liste zum Speichern wird erstellt");
  showStatus(0, false);
  const QChar letter = state_.DriveArgument.at(0);
  const int count = records_->Count();
  const int stepEvery = std::max(count / 56, 1);
  int counter = 0;
  progressSteps_ = 0;
  for (int i = 0; i < count; ++i) {
    if (++counter >= stepEvery) {
      QProgressBar* bar = frm_Progress->progress;
      bar->setValue(std::min(bar->value() + 1, bar->maximum()));
      showStatus(paths->offeredCount(), false);
      MachPause1->PauseFor(1);
      counter = 0;
      ++progressSteps_;
    }
    paths->offer(letter, i);
  }
  frm_Progress->progress->setValue(frm_Progress->progress->maximum());
  const int64_t listed = paths->finish();
  writeListFile(*paths);
  showStatus(listed, true);
  setWindowTitle(QString());
  paths.reset();
  records_.reset();
  frm_Progress->close();
  MachPause1->PauseFor(1000);
  if (surroundings_.terminate) surroundings_.terminate();
}

void TMainForm::writeListFile(const filelist::SortedPathList& list) {
  const QString windowsPath =
      koridexoutputs::driveFileListFile(state_.BaseFolder, state_.DriveArgument);
  const auto cannotCreate = [&windowsPath] {
    return platform::VclError(QString("Datei %1 kann nicht erstellt werden").arg(windowsPath));
  };
  const QString hostPath = platform::DriveMap::toHostPath(windowsPath);
  // Created without following links and handed to the user who started the builder; an
  // older list stays untouched until the new one is complete.
  platform::ElevatedFile file;
  if (hostPath.isEmpty() || !file.create(hostPath)) throw cannotCreate();
  bool ok = true;
  // The bytes of the text-file writer with code page 65001, encoded straight from the paths.
  list.writeUtf8Lines(kWriteSliceBytes, [&](const char* bytes, size_t size) {
    ok = ok && file.write(bytes, qint64(size));
  });
  if (!ok || !file.commit()) throw cannotCreate();
}
