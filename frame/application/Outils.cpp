/*
 * Keeps the list of module managers and passes each request on to the managers concerned. A tag is
 * matched by its hundreds, a table by asking the managers whether they show it. load() must run
 * first: until then the list is empty, lookups give nullptr and the services return empty results.
 */
#include "Outils.h"

Outils::Outils(QObject* parent) : QObject(parent) {}

Outils::~Outils() = default;

void Outils::load()
{
    TVSetEnabled_ = true;
    managers_.clear();
    for (const auto& make : moduleFactories().managers)
        if (auto m = make(this))
            managers_.push_back(std::move(m));
    // The list is complete before the first load, so a lookup through managerFor or manager made
    // meanwhile sees all the managers.
    for (auto& m : managers_)
        m->load();
    for (auto& m : managers_)
        m->loadNotifications();
}

void Outils::setTVEnabled(bool on)
{
    TVSetEnabled_ = on;
    for (auto& m : managers_)
        m->setTVEnabled(on);
}

OGestionModule* Outils::managerFor(int tag) const
{
    // Without the range test, -1 / 100 would be 0, the reference tables.
    if (tag < 0 || tag > 999)
        return nullptr;
    // Integer division keeps the hundreds: 642 / 100 is 6, and the first manager whose centaines()
    // holds 6 is returned.
    for (const auto& m : managers_)
        if (m->centaines().contains(tag / 100))
            return m.get();
    return nullptr;
}

OGestionModule* Outils::manager(const QString& nom) const
{
    for (const auto& m : managers_)
        if (m->nom() == nom)
            return m.get();
    return nullptr;
}

void Outils::load(int tag)
{
    if (!TVSetEnabled_)
        return;
    if (auto* m = managerFor(tag))
        m->load(tag);
}

bool Outils::afficheTable(const QString& table) const
{
    for (const auto& m : managers_)
        if (m->afficheTable(table))
            return true;
    return false;
}

void Outils::rafraichirElements(const QString& table)
{
    // Each manager is tested on its own: one name may reach several managers.
    for (auto& m : managers_)
        if (m->afficheTable(table))
            m->rafraichirElements(table);
}

bool Outils::lePvBilansEstOuvert() const
{
    // 600 stands for its whole hundred; 650 would find the same manager.
    auto* m = managerFor(600);
    return m && m->lePvEstOuvert();
}

bool Outils::lePvDiplomesEstOuvert() const
{
    auto* m = managerFor(700);
    return m && m->lePvEstOuvert();
}

QVariantList Outils::recupererComptagePourEc(int ligne, int colonne)
{
    auto* m = managerFor(600);
    return m ? m->recupererComptagePourEc(ligne, colonne) : QVariantList{};
}

QString Outils::recupererMentionDeNote(const foundation::Decimal& note, const foundation::Decimal& seuil, const foundation::Decimal& base, bool compense)
{
    auto* m = managerFor(600);
    return m ? m->recupererMentionDeNote(note, seuil, base, compense) : QString();
}

int Outils::construireMention(const QString& code)
{
    auto* m = managerFor(600);
    // 0 is the answer when no manager holds the hundreds 6.
    return m ? m->construireMention(code) : 0;
}
