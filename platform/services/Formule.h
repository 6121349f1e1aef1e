#pragma once
// The formula engine: formulas over examination-element codes, used to compute an element's mark
// from the marks of its examinations.
//
// Language: decimal numbers ("12.5" or "12,5"), identifiers (a letter or "_", then letters, digits
// or "_"), + - * /, parentheses, unary minus and plus, MIN(...) and MAX(...) of one or more
// arguments (function names in any case). A comma between two digits is a decimal mark; elsewhere
// it separates arguments, as ";" always does: MIN(12,5) is 12.5, MIN(12, 5) and MIN(12;5) are 5.
//
// Every failure raises a ComponentException whose name starts with "formule/".
#include "services/ComponentException.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>

namespace services {

// The named values a formula is evaluated with.
class Contexte {
public:
    // Raises "formule/ValeurInvalide" for a value that is not a finite number.
    void assigne(const QString& nom, double valeur);
    std::optional<double> valeur(const QString& nom) const;
    void vider() { valeurs_.clear(); }
    bool estVide() const { return valeurs_.isEmpty(); }

private:
    QHash<QString, double> valeurs_;
};

// A parsed formula.
class Formule {
public:
    struct Noeud;
    Formule(QString texte, std::shared_ptr<const Noeud> racine, QStringList identifiants);
    ~Formule();

    const QString& texte() const { return texte_; }
    // Each identifier once, in the order of its first appearance.
    const QStringList& listeIdentifiants() const { return identifiants_; }
    // Raises "formule/IdentifiantSansValeur", "formule/DivisionParZero", "formule/ResultatInvalide".
    double evalue(const Contexte& contexte) const;

private:
    QString texte_;
    std::shared_ptr<const Noeud> racine_;
    QStringList identifiants_;
};

class GrammaireFormule {
public:
    // Raises "formule/ErreurSyntaxe" or "formule/FonctionInconnue".
    std::shared_ptr<const Formule> analyse(const QString& texte) const;
};

// Reads a number typed with "." or "," as decimal mark; nothing when the text is not a finite number.
std::optional<double> lireNombre(const QString& texte);

} // namespace services
