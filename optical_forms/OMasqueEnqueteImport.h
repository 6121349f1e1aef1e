#pragma once
// The loader of the reader's answer files of a survey: the file chosen, the questions to load
// ticked in its panel, every sheet checked against the survey, then the answers sent block by
// block (15 questions each), the four blocks in one transaction: the file loads whole or not at all.
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

namespace fichier_dat {
class Source;
}
namespace Ui {
class OMasqueEnqueteImport;
}
class OMasqueEnquete;
class QDialog;
class Superviseur;
namespace ui {
class Matrix;
}

class OMasqueEnqueteImport : public QObject {
    Q_OBJECT
public:
    explicit OMasqueEnqueteImport(OMasqueEnquete& fenetre, QObject* parent = nullptr);
    ~OMasqueEnqueteImport() override;

    void load();
    void loadNotifications() {}
    void setTVEnabled(bool on) { TVSetEnabled = on; }
    void initialiserOConstBoutons(bool on);

    void importerReponses();
    void validerImportation();
    // Checks every sheet, then sends the four blocks; true when they are recorded.
    bool traiterContenu(const QByteArray& contenu);
    // As traiterContenu, the lines read from where they come (the chosen file, with its progress).
    bool traiterSource(const fichier_dat::Source& source);
    int recupererDerniereLigneDeMatrice(qlonglong qentKey);
    // The questions ticked in the panel, in order.
    QList<int> questionsCochees() const;

    QDialog* oimportPanel() const { return oimportPanel_; }
    ui::Matrix* oimportChoixMatrix() const { return oimportChoixMatrix_; }
    // The file chooser (an open panel of "DAT" files from the home folder); tests replace it.
    std::function<QString()> choisirFichier;

    QStringList myKeysArray;
    QVariantList myObjectsArray;
    // The calls of the last import, in their order.
    QList<QPair<QString, QVariantMap>> myAppels;
    bool TVSetEnabled = false;
    QVariant myPrimaryKey = 0;
    QString myPath;

private:
    Superviseur* app() const;
    qlonglong feuillesImprimees(qlonglong qentKey);

    OMasqueEnquete& fenetre_;
    std::unique_ptr<Ui::OMasqueEnqueteImport> ui_;
    QPointer<QDialog> oimportPanel_;
    ui::Matrix* oimportChoixMatrix_ = nullptr;
};
