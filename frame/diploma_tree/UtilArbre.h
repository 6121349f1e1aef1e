#pragma once
// The diploma tree: a column browser over a tree view of the database, read level by level. The
// first column lists the nodes under a root, each further column the children of the node chosen
// before, the last column the leaves, drawn in the user's colour for their vocation. Choosing a
// leaf, or leaving one, posts "arbreDidChange" {Key, KeyBis} with the tree as object.
#include "access/DisplayGroup.h"
#include "ui/Browser.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace Ui {
class UtilArbre;
}

class UtilArbre : public QObject, public ui::BrowserDelegate {
    Q_OBJECT
public:
    explicit UtilArbre(QObject* parent = nullptr);
    ~UtilArbre() override;

    // The form with its browser, for the owner to place.
    QWidget* view();
    void load();
    void loadNotifications() {}

    // A tree of the nodes the user holds rights on (droit 0 or the user key) of exactly that year,
    // or the whole tree of the year; type 1 asks for the lmd "N" diplomas, any other type "O".
    void initialiserArbreAutoriseDeType(int type, int duNiveau, int auNiveau, const QString& avecPere,
                                        const QString& pourEOD, int etAnnee);
    void initialiserArbreGlobalDeType(int type, int duNiveau, int auNiveau, const QString& avecPere,
                                      const QString& pourEOD, int etAnnee);
    // Font of the cells, then fills the first column and posts {Key "0", KeyBis ""}.
    void configurerArbre(const QString& font, int size);
    // Chooses again what is chosen, so that the leaf's notification comes again after a change.
    void rafraichirArbre();
    void rafraichirArbrePourColumn(int column, int row);
    void setTVEnabled(bool on);
    bool isTVEnabled() const { return TVSetEnabled_; }

    ui::Browser* browser();
    const QList<QList<orm::RecordPtr>>& listeClefs() const { return listeClefs_; }
    const QList<QList<orm::RecordPtr>>& selectedColumnValues() const { return listeClefs_; }
    int annee() const { return arbreAnnee_; }
    int selectedArbreColumn() const;
    int selectedColumnValue() const { return selectedArbreColumn(); }
    int selectedArbreRowInColumn(int column) const;
    int selectedRowValue() const;
    // The row chosen in the column, or nothing.
    orm::RecordPtr recordInColumn(int column) const;
    QString fspnKey() const { return fspnKey_; }
    bool arbreGlobal() const { return arbreGlobal_; }
    QString arbreType() const { return arbreType_; }

    QList<ui::BrowserCell> browserCreateRowsForColumn(ui::Browser* browser, int column) override;
    void chercherDetail();
    void chercherFeuilles(const QString& pere, int niveau);
    orm::DisplayGroup& arbreEOD() { return arbreEOD_; }

    // The colour of a vocation code; by default the user's preferences, through the application.
    using Couleurs = std::function<QColor(const QString& vocation)>;
    void setCouleurs(Couleurs c) { couleurs_ = std::move(c); }
    static QColor couleurParDefaut();

private:
    std::unique_ptr<Ui::UtilArbre> ui_;
    QPointer<QWidget> view_;
    orm::DisplayGroup arbreEOD_;
    bool TVSetEnabled_ = true;
    bool arbreGlobal_ = false;
    QList<QList<orm::RecordPtr>> listeClefs_;
    QString fspnKey_ = QStringLiteral("0");
    QString arbreType_ = QStringLiteral("O");
    QString arbreKey_ = QStringLiteral("0");
    QString arbreName_;
    QString arbreFont_ = QStringLiteral("Helvetica-Bold");
    int arbreSize_ = 10;
    int arbreDebut_ = 1, arbreFin_ = 1;
    int arbreAnnee_ = 0;
    Couleurs couleurs_;

    void initialiser(bool global, int type, int duNiveau, int auNiveau, const QString& avecPere, const QString& pourEOD,
                     int etAnnee);
    void poster(const QString& key, const QString& keyBis);
};
