/*
 * Creates the registered module managers and passes calls on to them, either to all or to the one
 * that answers a tag's hundreds.
 */
#include "Outils.h"

Outils::Outils(QObject* parent) : QObject(parent) {}

void Outils::load()
{
    // All managers exist before the first one loads. Each call appends a new set, so call this
    // once.
    for (const auto& make : moduleFactories().managers)
        managers_.push_back(make(this));
    for (auto& m : managers_)
        m->load();
}

void Outils::loadNotifications()
{
    for (auto& m : managers_)
        m->loadNotifications();
}

void Outils::setTVEnabled(bool on)
{
    for (auto& m : managers_)
        m->setTVEnabled(on);
}

OGestionModule* Outils::managerFor(int tag) const
{
    // Integer division: tag 642 looks for 6. The first manager listing it wins.
    for (const auto& m : managers_)
        if (m->centaines().contains(tag / 100))
            return m.get();
    return nullptr;
}

void Outils::load(int tag)
{
    if (auto* m = managerFor(tag))
        m->load(tag);
}

void Outils::rafraichirElements(const QString& table)
{
    for (auto& m : managers_)
        m->rafraichirElements(table);
}

bool Outils::lePvBilansEstOuvert() const
{
    auto* m = managerFor(600);
    return m && m->lePvEstOuvert();
}

bool Outils::lePvDiplomesEstOuvert() const
{
    auto* m = managerFor(700);
    return m && m->lePvEstOuvert();
}
