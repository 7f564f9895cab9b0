#!/usr/bin/env python3
# Writes German text (16 MiB of random sentences, repeated CHUNKS times, CR LF line ends) to
# FILE: the data of the search benchmarks. Usage: make-german-text.py FILE CHUNKS
import random, sys
random.seed(5)
words = ("der die das und ist nicht ein eine zu den von mit sich des auf für im dem "
         "Bundesregierung Regierung Verordnung Gemeinde Bürger Straße größer Übersicht "
         "Änderung über Maßnahme Haushalt Ausschuss Beschluss Bericht Jahr Antrag Gesetz "
         "Verwaltung Kommission Förderung Verfahren Prüfung Öffentlichkeit Zuständigkeit "
         "wurde werden hat haben sind war waren auch nach bei aus wie oder wenn als "
         "Vertrag Unternehmen Kosten Mittel Ergebnis Stadt Land Bundestag Länder").split()
lines = []
size = 0
while size < 16 << 20:
    line = " ".join(random.choice(words) for _ in range(random.randint(3, 16)))
    if random.random() < 0.1:
        line = line[0].upper() + line[1:] + "."
    lines.append(line)
    size += len(line.encode()) + 2
chunk = ("\r\n".join(lines) + "\r\n").encode()
with open(sys.argv[1], "wb") as out:
    for _ in range(int(sys.argv[2])):
        out.write(chunk)
