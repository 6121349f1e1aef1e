#pragma once
// The tabs of the descriptive texts of an item (a speciality, a unit, an element): its texts in a
// country and a language chosen in two combo boxes, those changed since shown written by the item's
// update procedure. The item's complement row (list 0) holds one text number per text, its translation
// row (list 1) the number of its label; the texts themselves are rows of the shared multilingual
// table, read for the country and language shown. There is no add and no delete of texts.
#include "OMaquetteOnglet.h"
#include "database/core/TextesMultilingues.h"

class OMaquetteOngletTextes : public OMaquetteOnglet {
    Q_OBJECT
public:
    enum { Complement = 0, Traduction = 1 };
    struct Texte {
        QString outlet;   // the text view
        QString attribut; // its number in the complement row
        QString argument; // of the update procedure
    };

    void load() override;
    void setTVEnabled(bool on) override;
    void selectionnerEOD(const QString& key) override;
    using OMaquetteOnglet::selectionnerEOD;
    // The texts of the item in the country and language of the combo boxes.
    virtual void afficherConstantes();
    // The display of the texts (the host's refresh of the item's texts).
    void rafraichirElements() override { afficherConstantes(); }
    using OMaquetteOnglet::rafraichirElements;
    void modifier(int liste) override;
    void comboBoxSelectionDidChange(QComboBox* combo) override;

    void initialiserLangues();
    // The languages of the country; then the installation's language, or the first one.
    void configurerLangues(const QString& pays);
    // A country and a language are chosen (alerts otherwise).
    bool verifierConstantes();
    using OMaquetteOnglet::verifierConstantes;

    QComboBox* oconstTPays() const;
    QComboBox* oconstTLangue() const;
    const QList<Texte>& textes() const { return d_.textes; }
    // The codes of the last display.
    QString myPays, myLangue;

protected:
    struct Description {
        QString entiteComplement, entiteTraduction;
        QString format; // the scope's qualifier, on both rows
        QList<ArgumentFetch> argumentsFetch{ArgumentFetch::Parent};
        QString attributLibelle, argumentLibelle;
        bool libelleLong = false; // the label goes as a long text (" " when empty)
        QList<Texte> textes;
        QString procedure;
        QList<Argument> argumentsItem; // the item's, before the country and the language
        QString table;                 // audited and broadcast
        std::function<QString()> cleMouchard;
        std::function<bool()> droit;   // guards the modify button with the edit state
        QString outletPays = QStringLiteral("oconstTPays");
        QString outletLangue = QStringLiteral("oconstTLangue");
        // The installation's language is chosen for any country; else only for its own country,
        // the first language for the others.
        bool langueInstallationPartout = false;
    };

    explicit OMaquetteOngletTextes(QObject* parent = nullptr) : OMaquetteOnglet(parent) {}
    // The eleven texts of units ("mcue") and elements ("mcec"), in the order of the procedures.
    static QList<Texte> textesMaquette(const QString& prefixe);
    // Declares the two lists and the combo boxes; called by the subclass's constructor.
    void decrire(Description d);

    // Whether there is an item to write; and the name the question gives it.
    virtual bool itemChoisi() const = 0;
    virtual QString nomItem() const = 0;
    // Keeps what the write needs of the item (its key) before the question.
    virtual void preparerItem() {}

    // After a write of the texts, the item's rows are read again (the views keep what was saved).
    void apresEcriture(int liste, Operation op) override;

    // Field 1 of the selected items: what the questions and the audit keys name.
    QString libellePays() const;
    QString libelleLangue() const;
    QString codePays() const;
    QString codeLangue() const;

private:
    // "argument$fingerprint$" of each text changed since it was shown: a save writes those only,
    // each refused once another user stored it since.
    QString textesChanges() const;

    Description d_;
    orvanel::TextesCharges charges_;
};
