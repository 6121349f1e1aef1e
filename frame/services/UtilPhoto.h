#pragma once
// The photo panel of the jury and mark windows: a student's photo with a caption. Each window
// that shows photos owns one.
#include <QObject>
#include <QVariant>

#include <memory>

class QDialog;
class QLabel;
class QWidget;

namespace Ui {
class UtilPhoto;
}

class UtilPhoto : public QObject {
    Q_OBJECT
public:
    // The panel belongs to the owner's window, when given.
    explicit UtilPhoto(QWidget* fenetre = nullptr, QObject* parent = nullptr);
    ~UtilPhoto() override;

    // The student's photo in the panel with the caption; the panel comes to the front.
    void afficherPhotoPourEtudiant(const QVariant& etudNumero, const QString& avecLegende);
    // The student's photo in the caller's view; no panel.
    void afficherPhotoPourEtudiant(const QVariant& etudNumero, QLabel* dansCadre);

    QDialog* photoPanel() const { return photoPanel_; }
    QLabel* photoView() const;
    QLabel* photoLegende() const;

private:
    // The student's person number, 0 when the student is not in the shared database.
    qlonglong noIndividu(const QVariant& etudNumero);

    std::unique_ptr<Ui::UtilPhoto> ui_;
    QDialog* photoPanel_ = nullptr;
};
