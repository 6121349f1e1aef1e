/*
 * Turns a manager's menu and routing data into live windows. Loading builds them from the factory
 * registry, which must be filled beforehand; a menu tag or a changed table then finds its window
 * by class name. A class without a window is skipped silently.
 */
#include "OGestionModule.h"

#include "ui/Alert.h"

QHash<QString, FabriqueFenetre>& fenetreFactories()
{
    // Built on the first call, so registration works even from another file's static initialiser.
    static QHash<QString, FabriqueFenetre> factories;
    return factories;
}

// A second registration for the same class replaces the first.
void enregistrerFenetre(const QString& classe, FabriqueFenetre fabrique) { fenetreFactories().insert(classe, std::move(fabrique)); }

OGestionModule::~OGestionModule() = default;

QStringList OGestionModule::fenetres() const
{
    QStringList classes;
    for (const auto& e : menu())
        if (!classes.contains(e.classe))
            classes << e.classe;
    return classes;
}

QStringList OGestionModule::tablesAffichees() const
{
    QStringList tables;
    for (const auto& r : routages())
        for (const auto& t : r.tables)
            if (!tables.contains(t))
                tables << t;
    return tables;
}

bool OGestionModule::afficheTable(const QString& table) const { return tablesAffichees().contains(table); }

void OGestionModule::load()
{
    switch_ = true;
    // A reload destroys the earlier windows, so pointers got from fenetre() do not survive it.
    fenetres_.clear();
    const auto& factories = fenetreFactories();
    for (const auto& classe : fenetres()) {
        const auto it = factories.constFind(classe);
        if (it == factories.constEnd() || !*it)
            continue;
        if (auto f = (*it)(this))
            fenetres_.emplace_back(classe, std::move(f));
    }
    for (auto& [classe, f] : fenetres_)
        f->load();
    // A second pass, so that every window has loaded before any loadNotifications runs.
    for (auto& [classe, f] : fenetres_)
        f->loadNotifications();
}

OFenetre* OGestionModule::fenetre(const QString& classe) const
{
    for (const auto& [c, f] : fenetres_)
        if (c == classe)
            return f.get();
    return nullptr;
}

std::optional<EntreeMenu> OGestionModule::entree(int tag) const
{
    for (const auto& e : menu())
        if (e.tag == tag)
            return e;
    return std::nullopt;
}

bool OGestionModule::connaitTag(int tag) const
{
    // Neither the switch nor autoriser counts here, so load(tag) can still refuse a known tag.
    const auto e = entree(tag);
    return e && fenetre(e->classe);
}

void OGestionModule::load(int tag)
{
    if (!switch_ && !ignoreLeSwitch())
        return;
    // Asked before the lookup, so a refusal can show even for a tag without a window.
    if (!autoriser(tag))
        return;
    const auto e = entree(tag);
    if (!e)
        return;
    if (OFenetre* f = fenetre(e->classe))
        ouvrir(*e, f);
}

void OGestionModule::ouvrir(const EntreeMenu& e, OFenetre* f)
{
    // Choice 0 is a real part; the default -1 takes the plain afficher().
    if (e.choix >= 0)
        f->afficher(e.choix);
    else
        f->afficher();
}

void OGestionModule::rafraichirElements(const QString& table)
{
    // Each test stands alone: one name may reach several windows, each once per test.
    for (const auto& r : routages()) {
        if (!r.tables.contains(table))
            continue;
        if (OFenetre* f = fenetre(r.classe)) {
            if (r.avecNom)
                f->rafraichirElements(table);
            else
                f->rafraichirElements();
        }
    }
}

void OGestionModule::refuser(const QString& message)
{
    ui::Alert::run(QStringLiteral("Impossible ..."), message, QStringLiteral("OK"));
}
