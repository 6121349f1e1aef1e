#pragma once
// A named pipe nobody writes to: opening it for reading waits for a writer, for ever. Should a
// reader be caught waiting all the same, a watchdog opens the writing end after a few seconds and
// lets it go, so that the test fails instead of hanging.
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TubeSansEcrivain {
public:
    explicit TubeSansEcrivain(const QString& chemin, std::chrono::milliseconds delai = std::chrono::seconds(5))
        : local_(QFile::encodeName(chemin))
    {
        cree_ = ::mkfifo(local_.constData(), 0600) == 0;
        if (!cree_)
            return;
        garde_ = std::thread([this, delai] {
            std::unique_lock<std::mutex> verrou(mutex_);
            if (fin_.wait_for(verrou, delai, [this] { return fini_; }))
                return;
            // A reader waits in open(): a writer that comes and goes lets it read an empty pipe.
            while (!fini_) {
                const int fd = ::open(local_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ::close(fd);
                    lache_ = true;
                }
                fin_.wait_for(verrou, std::chrono::milliseconds(50), [this] { return fini_; });
            }
        });
    }
    ~TubeSansEcrivain()
    {
        {
            std::lock_guard<std::mutex> verrou(mutex_);
            fini_ = true;
        }
        fin_.notify_all();
        if (garde_.joinable())
            garde_.join();
        if (cree_)
            ::unlink(local_.constData());
    }
    TubeSansEcrivain(const TubeSansEcrivain&) = delete;
    TubeSansEcrivain& operator=(const TubeSansEcrivain&) = delete;

    bool cree() const { return cree_; }
    const QByteArray& chemin() const { return local_; }
    // Whether a reader had to be let go by the watchdog.
    bool lache() const
    {
        std::lock_guard<std::mutex> verrou(mutex_);
        return lache_;
    }

private:
    QByteArray local_;
    bool cree_ = false;
    mutable std::mutex mutex_;
    std::condition_variable fin_;
    bool fini_ = false, lache_ = false;
    std::thread garde_;
};

// The paths an importer cannot read, in `dossier`, with the refusal each one gets: a missing
// file, a folder, a pipe nobody writes to and a device that never ends.
class CheminsIllisibles {
public:
    CheminsIllisibles(const QString& dossier, const QString& extension)
        : absent_(dossier + QStringLiteral("/absent.") + extension), dossier_(dossier + QStringLiteral("/dossier.") + extension),
          tube_(dossier + QStringLiteral("/tube.") + extension)
    {
        prets_ = tube_.cree() && ::mkdir(QFile::encodeName(dossier_).constData(), 0700) == 0;
    }
    bool prets() const { return prets_; }
    // {path, refusal}.
    QList<QPair<QString, QString>> cas() const
    {
        const QString pasOrdinaire = QStringLiteral(" ne peut pas être lu : ce n'est pas un fichier ordinaire !");
        const QString tube = QFile::decodeName(tube_.chemin());
        return {{absent_, QStringLiteral("Le FICHIER ") + absent_ + QStringLiteral(" ne peut pas être lu : il n'existe pas !")},
                {dossier_, QStringLiteral("Le FICHIER ") + dossier_ + pasOrdinaire},
                {tube, QStringLiteral("Le FICHIER ") + tube + pasOrdinaire},
                {QStringLiteral("/dev/zero"), QStringLiteral("Le FICHIER /dev/zero") + pasOrdinaire}};
    }
    const TubeSansEcrivain& tube() const { return tube_; }

private:
    QString absent_, dossier_;
    TubeSansEcrivain tube_;
    bool prets_ = false;
};
