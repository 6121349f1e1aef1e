/*
 * Turns formula text into a tree and computes its value. GrammaireFormule::analyse cuts the text
 * into tokens, a recursive-descent parser builds the nodes and collects the identifiers, and the
 * finished tree is held as const by a Formule. Evaluation walks that tree with the values of a
 * Contexte and changes neither, so one parsed formula can serve for many sets of values. Failures
 * leave through lever as exceptions, except in lireNombre, which returns nothing instead.
 */
#include "services/Formule.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace services {

namespace {

const QString kSyntaxe = QStringLiteral("formule/ErreurSyntaxe");

// Nesting or length past these is no mark formula; refusing them keeps the recursion of the
// parser and the evaluator off the stack's end.
constexpr int kProfondeurMax = 200;
// This also bounds the depth of the tree. A chain such as 1+1+1 does not nest in the parser, yet
// each operator puts one more level on the left, and evaluer recurses through all of them. The
// count includes the final Fin token.
constexpr size_t kJetonsMax = 10000;

[[noreturn]] void lever(const QString& nom, const QString& raison) { throw ComponentException(nom, raison); }

} // namespace

struct Formule::Noeud {
    enum class Sorte { Nombre, Identifiant, Oppose, Addition, Soustraction, Multiplication, Division, Min, Max };
    Sorte sorte = Sorte::Nombre;
    double nombre = 0;
    QString nom;
    // The number of children follows from sorte: none for a number or an identifier, one for
    // Oppose, two for the binary operators, one or more for Min and Max. evaluer indexes them
    // without checking, so the parser must keep to this.
    std::vector<std::unique_ptr<Noeud>> enfants;
};

namespace {

using Noeud = Formule::Noeud;
using Sorte = Noeud::Sorte;

struct Jeton {
    enum class Type { Nombre, Identifiant, Plus, Moins, Fois, Divise, Ouvrante, Fermante, Separateur, Fin };
    Type type = Type::Fin;
    double nombre = 0;
    QString texte;
    int position = 0; // 1-based, for the messages
};

bool debutIdentifiant(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool suiteIdentifiant(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
// ASCII digits only. A digit of another script cannot start a token and is refused there, but
// suiteIdentifiant accepts it inside an identifier.
bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Each turn of the loop moves i forward or raises, so the loop ends for any text.
std::vector<Jeton> decouper(const QString& s)
{
    std::vector<Jeton> jetons;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Jeton j;
        j.position = i + 1;
        // Only "." may open a number. If "," could too, MIN(a,5) would be read as a followed by
        // 0.5, and the separator would be lost.
        const bool marqueEnTete = (c == QLatin1Char('.')) && i + 1 < n && chiffre(s[i + 1]);
        if (chiffre(c) || marqueEnTete) {
            int k = i;
            // For ".5" this loop takes nothing and the mark test below takes the rest. A number
            // holds one mark at most: "1.2.3" becomes 1.2 and then .3, which the parser refuses as
            // a second number with no operator between them.
            while (k < n && chiffre(s[k]))
                ++k;
            // A mark followed by a digit belongs to the number: "12,5" is twelve and a half.
            if (k < n && (s[k] == QLatin1Char('.') || s[k] == QLatin1Char(',')) && k + 1 < n && chiffre(s[k + 1])) {
                ++k;
                while (k < n && chiffre(s[k]))
                    ++k;
            }
            QString texte = s.mid(i, k - i);
            texte.replace(QLatin1Char(','), QLatin1Char('.'));
            j.type = Jeton::Type::Nombre;
            j.nombre = texte.toDouble();
            j.texte = s.mid(i, k - i);
            i = k;
        } else if (debutIdentifiant(c)) {
            int k = i + 1;
            while (k < n && suiteIdentifiant(s[k]))
                ++k;
            j.type = Jeton::Type::Identifiant;
            j.texte = s.mid(i, k - i);
            i = k;
        } else {
            switch (c.unicode()) {
            case '+': j.type = Jeton::Type::Plus; break;
            case '-': j.type = Jeton::Type::Moins; break;
            case '*': j.type = Jeton::Type::Fois; break;
            case '/': j.type = Jeton::Type::Divise; break;
            case '(': j.type = Jeton::Type::Ouvrante; break;
            case ')': j.type = Jeton::Type::Fermante; break;
            case ',':
            case ';': j.type = Jeton::Type::Separateur; break;
            default:
                lever(kSyntaxe, QStringLiteral("caractère inattendu '%1' en position %2").arg(c).arg(i + 1));
            }
            j.texte = c;
            ++i;
        }
        jetons.push_back(j);
    }
    // The parser depends on this last token: courant() reads without a bounds check, and avancer()
    // stops here. Its position is one past the end of the text.
    Jeton fin;
    fin.type = Jeton::Type::Fin;
    fin.position = n + 1;
    jetons.push_back(fin);
    return jetons;
}

// One method for each level of precedence: expression handles + and -, terme * and /, unaire the
// signs, primaire numbers, names, parentheses and calls. Each starts on its first token and leaves
// courant() on the token after what it has read. An instance reads its token list once.
class Analyseur {
public:
    explicit Analyseur(std::vector<Jeton> jetons) : jetons_(std::move(jetons)) {}

    std::unique_ptr<Noeud> formule()
    {
        auto racine = expression();
        // Anything left over is an error; without this test "2 3" would pass as 2.
        if (courant().type != Jeton::Type::Fin)
            inattendu();
        return racine;
    }

    // Filled by primaire during the parse, so it is complete only after formule() has returned.
    QStringList identifiants;

private:
    std::vector<Jeton> jetons_;
    size_t pos_ = 0;
    int profondeur_ = 0;

    const Jeton& courant() const { return jetons_[pos_]; }
    // Looks one token ahead without moving, and gives the last token again at the end of the list.
    const Jeton& suivant() const { return jetons_[std::min(pos_ + 1, jetons_.size() - 1)]; }
    void avancer() { if (pos_ + 1 < jetons_.size()) ++pos_; }

    [[noreturn]] void inattendu() const
    {
        const Jeton& j = courant();
        if (j.type == Jeton::Type::Fin)
            lever(kSyntaxe, QStringLiteral("fin de formule inattendue"));
        lever(kSyntaxe, QStringLiteral("'%1' inattendu en position %2").arg(j.texte).arg(j.position));
    }

    static std::unique_ptr<Noeud> binaire(Sorte sorte, std::unique_ptr<Noeud> a, std::unique_ptr<Noeud> b)
    {
        auto n = std::make_unique<Noeud>();
        n->sorte = sorte;
        n->enfants.push_back(std::move(a));
        n->enfants.push_back(std::move(b));
        return n;
    }

    std::unique_ptr<Noeud> expression()
    {
        auto gauche = terme();
        // Looping, rather than recursing on the right, groups from the left: 10-4-3 becomes
        // (10-4)-3 = 3, where the other grouping would give 9.
        while (courant().type == Jeton::Type::Plus || courant().type == Jeton::Type::Moins) {
            const Sorte s = courant().type == Jeton::Type::Plus ? Sorte::Addition : Sorte::Soustraction;
            avancer();
            gauche = binaire(s, std::move(gauche), terme());
        }
        return gauche;
    }

    std::unique_ptr<Noeud> terme()
    {
        auto gauche = unaire();
        while (courant().type == Jeton::Type::Fois || courant().type == Jeton::Type::Divise) {
            const Sorte s = courant().type == Jeton::Type::Fois ? Sorte::Multiplication : Sorte::Division;
            avancer();
            // The right operand is a unaire, so "2*-3" is accepted. Grouping is from the left here
            // too: 8/4*2 is 4, not 1.
            gauche = binaire(s, std::move(gauche), unaire());
        }
        return gauche;
    }

    std::unique_ptr<Noeud> unaire()
    {
        // Signs, parentheses and function arguments all recurse through this method, so one
        // counter bounds them together: 200 open calls pass and the next one raises. A raise
        // leaves the counter as it is, which does not matter because the parse is abandoned.
        if (++profondeur_ > kProfondeurMax)
            lever(kSyntaxe, QStringLiteral("formule trop imbriquée"));
        std::unique_ptr<Noeud> n;
        if (courant().type == Jeton::Type::Moins) {
            avancer();
            n = std::make_unique<Noeud>();
            n->sorte = Sorte::Oppose;
            // Calling itself lets signs pile up, as in "--3", and makes the sign bind tighter than
            // the operators: -2*3 is (-2)*3. A plus sign leaves no node in the tree.
            n->enfants.push_back(unaire());
        } else if (courant().type == Jeton::Type::Plus) {
            avancer();
            n = unaire();
        } else {
            n = primaire();
        }
        --profondeur_;
        return n;
    }

    std::unique_ptr<Noeud> primaire()
    {
        const Jeton j = courant();
        auto n = std::make_unique<Noeud>();
        switch (j.type) {
        case Jeton::Type::Nombre:
            n->sorte = Sorte::Nombre;
            n->nombre = j.nombre;
            avancer();
            return n;
        case Jeton::Type::Identifiant:
            // A name is a function only if "(" is the next token, spaces aside. MIN without a
            // parenthesis is thus an ordinary identifier, and function names do not enter
            // identifiants.
            if (suivant().type == Jeton::Type::Ouvrante)
                return fonction();
            n->sorte = Sorte::Identifiant;
            n->nom = j.texte;
            if (!identifiants.contains(j.texte))
                identifiants << j.texte;
            avancer();
            return n;
        case Jeton::Type::Ouvrante: {
            avancer();
            // Parentheses get no node of their own; the shape of the tree keeps the grouping.
            auto dedans = expression();
            if (courant().type != Jeton::Type::Fermante) {
                // At the end of the text there is no faulty token to show, so the message gives
                // the position of the parenthesis left open.
                if (courant().type == Jeton::Type::Fin)
                    lever(kSyntaxe, QStringLiteral("parenthèse ouverte en position %1 non fermée").arg(j.position));
                inattendu();
            }
            avancer();
            return dedans;
        }
        default:
            inattendu();
        }
    }

    // Expects courant() on the name and "(" right after it, as primaire has checked, which is why
    // both are skipped without a test. At least one argument is needed: in MIN() the call to
    // expression meets ")" and raises.
    std::unique_ptr<Noeud> fonction()
    {
        const Jeton nom = courant();
        const QString majuscules = nom.texte.toUpper();
        auto n = std::make_unique<Noeud>();
        if (majuscules == QLatin1String("MIN"))
            n->sorte = Sorte::Min;
        else if (majuscules == QLatin1String("MAX"))
            n->sorte = Sorte::Max;
        else
            lever(QStringLiteral("formule/FonctionInconnue"),
                  QStringLiteral("fonction inconnue '%1' en position %2 (MIN ou MAX)").arg(nom.texte).arg(nom.position));
        avancer(); // the name
        avancer(); // "("
        n->enfants.push_back(expression());
        while (courant().type == Jeton::Type::Separateur) {
            avancer();
            n->enfants.push_back(expression());
        }
        if (courant().type != Jeton::Type::Fermante) {
            if (courant().type == Jeton::Type::Fin)
                lever(kSyntaxe, QStringLiteral("parenthèse de %1 non fermée").arg(nom.texte));
            inattendu();
        }
        avancer();
        return n;
    }
};

// Computes a node from its children, recursively. The value may be infinite or not a number after
// an overflow; evalue judges that on the final result.
double evaluer(const Noeud& n, const Contexte& contexte)
{
    switch (n.sorte) {
    case Sorte::Nombre:
        return n.nombre;
    case Sorte::Identifiant: {
        const auto v = contexte.valeur(n.nom);
        if (!v)
            lever(QStringLiteral("formule/IdentifiantSansValeur"), QStringLiteral("aucune valeur pour '%1'").arg(n.nom));
        return *v;
    }
    case Sorte::Oppose:
        return -evaluer(*n.enfants[0], contexte);
    case Sorte::Addition:
        return evaluer(*n.enfants[0], contexte) + evaluer(*n.enfants[1], contexte);
    case Sorte::Soustraction:
        return evaluer(*n.enfants[0], contexte) - evaluer(*n.enfants[1], contexte);
    case Sorte::Multiplication:
        return evaluer(*n.enfants[0], contexte) * evaluer(*n.enfants[1], contexte);
    case Sorte::Division: {
        // Separate statements fix the order, so a failure in the dividend is reported before one
        // in the divisor.
        const double a = evaluer(*n.enfants[0], contexte);
        const double b = evaluer(*n.enfants[1], contexte);
        // Also true for negative zero. An exact comparison is enough, as a tiny divisor at worst
        // overflows and is left to evalue.
        if (b == 0)
            lever(QStringLiteral("formule/DivisionParZero"), QStringLiteral("division par zéro"));
        return a / b;
    }
    case Sorte::Min:
    case Sorte::Max: {
        // A value that is not a number spoils the result wherever it stands (std::min and
        // std::max would keep or drop it by its place).
        double r = evaluer(*n.enfants[0], contexte);
        // The first argument is already in r, so a single argument is returned unchanged. A
        // Contexte holds finite values only, so a NaN here comes from infinities inside the
        // formula, such as infinity minus infinity; once in r it stays there.
        for (size_t i = 1; i < n.enfants.size(); ++i) {
            const double v = evaluer(*n.enfants[i], contexte);
            if (std::isnan(v))
                r = v;
            else if (!std::isnan(r))
                r = n.sorte == Sorte::Min ? std::min(r, v) : std::max(r, v);
        }
        return r;
    }
    }
    return 0;
}

} // namespace

void Contexte::assigne(const QString& nom, double valeur)
{
    // The test comes before the insertion, so a refused value leaves any earlier one for that name
    // in place. An accepted value replaces it.
    if (!std::isfinite(valeur))
        lever(QStringLiteral("formule/ValeurInvalide"), QStringLiteral("valeur invalide pour '%1'").arg(nom));
    valeurs_.insert(nom, valeur);
}

std::optional<double> Contexte::valeur(const QString& nom) const
{
    auto it = valeurs_.constFind(nom);
    // An absent name gives nullopt rather than 0, because 0 is a legitimate value and evaluer must
    // raise for a missing one.
    if (it == valeurs_.constEnd())
        return std::nullopt;
    return *it;
}

Formule::Formule(QString texte, std::shared_ptr<const Noeud> racine, QStringList identifiants)
    : texte_(std::move(texte)), racine_(std::move(racine)), identifiants_(std::move(identifiants))
{
}

Formule::~Formule() = default;

double Formule::evalue(const Contexte& contexte) const
{
    const double r = evaluer(*racine_, contexte);
    // Catches an overflow anywhere in the formula that has carried through to the result.
    if (!std::isfinite(r))
        lever(QStringLiteral("formule/ResultatInvalide"), QStringLiteral("résultat hors limites"));
    return r;
}

std::shared_ptr<const Formule> GrammaireFormule::analyse(const QString& texte) const
{
    // Blank text gets its own message here; the parser would only report an unexpected end.
    if (texte.trimmed().isEmpty())
        lever(kSyntaxe, QStringLiteral("formule vide"));
    std::vector<Jeton> jetons = decouper(texte);
    if (jetons.size() > kJetonsMax)
        lever(kSyntaxe, QStringLiteral("formule trop longue"));
    Analyseur a(std::move(jetons));
    // Must come before identifiants is read below, since parsing is what fills it. The tree passes
    // from sole to shared ownership and becomes const.
    std::shared_ptr<const Noeud> racine = a.formule();
    // The text is kept untrimmed, exactly as it was given.
    return std::make_shared<const Formule>(texte, std::move(racine), a.identifiants);
}

std::optional<double> lireNombre(const QString& texte)
{
    QString t = texte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace services
