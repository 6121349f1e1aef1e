#pragma once
// A text file that the user chose, read line by line on the main thread behind a progress panel
// he may cancel; and the size past which such a file is refused before it is read: far larger
// than the records it should hold, it is not one of the files the window expects.
#include "ui/TravailLong.h"

#include <QString>
#include <QtGlobal>

class QFile;
class QProgressDialog;

namespace ui {

// The largest file taken for `attendus` records: a base, plus so much per record.
qint64 tailleMaximaleFichier(qint64 attendus);
// The refusal of a file of `taille` bytes when `maximum` is allowed: "pour" names what it was for
// ("cet examen", "ce QCM"...).
QString texteFichierTropGros(const QString& pour, qint64 taille, qint64 maximum);
// Opens `fichier` (its name is the path the user chose) for reading when the path leads, a link
// followed, to a regular file of `maximum` bytes at most (no limit when negative); answers an
// empty text then, else the refusal to show, the file left closed. A named pipe, a device or a
// folder is never opened (a pipe without writer would hold the program for ever), and a file too
// large is refused before a byte of it is read: "pour" names what it was for, as above.
QString ouvrirFichierLu(QFile& fichier, qint64 maximum = -1, const QString& pour = {});

class LectureFichier {
public:
    // The file open for reading; `texte` is what the panel says it reads.
    LectureFichier(QFile& fichier, const QString& texte);
    ~LectureFichier();
    LectureFichier(const LectureFichier&) = delete;
    LectureFichier& operator=(const LectureFichier&) = delete;

    // The next line, without its line feed; false past the last line, or once cancelled. A
    // file that ends with a line feed gives one more line, empty.
    bool lire(QString& ligne);
    // Whether the line just read ended with a line feed.
    bool finie() const { return finie_; }
    bool annulee() const { return travail_.annule(); }
    QProgressDialog* progression() const { return travail_.panneau(); }
    // The panel of the reading under way, none between readings.
    static QProgressDialog* enCours();

private:
    QFile& fichier_;
    TravailLong travail_; // its steps are the file's bytes
    bool finie_ = false;
    int lues_ = 0;
};

} // namespace ui
