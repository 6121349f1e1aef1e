#pragma once
// A named pipe nobody writes to: opening it for reading waits for a writer, for ever. Should a
// reader be caught waiting all the same, a watchdog opens the writing end after a few seconds and
// lets it go, so that the test fails instead of hanging.
#include <QFile>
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
