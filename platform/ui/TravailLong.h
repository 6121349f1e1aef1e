#pragma once
// A long piece of work on the main thread (a file read and stored line by line) behind a progress
// panel the user may cancel, as the marks file shows: the window keeps painting and the user can
// stop before anything is written.
#include <QString>
#include <QtGlobal>

#include <memory>

class QProgressDialog;

namespace ui {

class TravailLong {
public:
    // `texte` says what is being done; `total` is the number of steps (lines, rows...).
    TravailLong(const QString& texte, qint64 total);
    ~TravailLong();
    TravailLong(const TravailLong&) = delete;
    TravailLong& operator=(const TravailLong&) = delete;

    // A new stage of the same work: its text and its number of steps, counted from 0 again.
    void etape(const QString& texte, qint64 total);
    // `fait` steps of the stage are done; false once the user cancelled.
    bool avancer(qint64 fait);
    bool annule() const;
    QProgressDialog* panneau() const { return panneau_.get(); }
    // The work under way, none between works (tests cancel it through its panel).
    static TravailLong* enCours();

private:
    std::unique_ptr<QProgressDialog> panneau_;
    qint64 total_ = 1;
    qint64 dernier_ = -1;
    TravailLong* precedent_ = nullptr;
};

} // namespace ui
