/*
 * Turns a resource name and the institution's settings into a file path: resourceVariants lists
 * the candidate base names from the most specific down to the plain name, and findResource tries
 * them folder by folder until one is a regular file. Both use safePart to drop a part that could
 * lead to another folder.
 */
#include "documents/ResourceLookup.h"

#include <QDir>
#include <QFileInfo>

namespace documents {

namespace {
bool safePart(const QString& s)
{
    return !s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\')) && !s.contains(QLatin1String(".."));
}
} // namespace

QStringList resourceVariants(const QString& name, const QString& a, const QString& p, const QString& l)
{
    const bool hasA = !a.isEmpty() && safePart(a);
    const bool hasP = !p.isEmpty() && safePart(p);
    const bool hasL = !l.isEmpty() && safePart(l);
    QStringList v;
    if (hasA && hasP && hasL)
        v << name + a + QLatin1Char('_') + p + l;
    if (hasA && hasP)
        v << name + a + QLatin1Char('_') + p;
    if (hasA)
        v << name + a;
    // The language counts only along with a country: without p, l has no effect. With "doc", "UX",
    // "FR" and "fr" the list is docUX_FRfr, docUX_FR, docUX, doc_FRfr, doc_FR, doc.
    if (hasP && hasL)
        v << name + QLatin1Char('_') + p + l;
    if (hasP)
        v << name + QLatin1Char('_') + p;
    v << name;
    return v;
}

ResourceMatch findResource(const QString& name, const QString& type, const ResourceSettings& s)
{
    ResourceMatch m;
    m.baseName = name;
    if (name.isEmpty() || !safePart(name))
        return m;
    for (const QString& variant : resourceVariants(name, s.abreviation, s.pays, s.langue)) {
        // Folders are the inner loop, so a specific variant in the last folder wins over the plain
        // name in the first.
        for (const QString& folder : s.folders) {
            const QString path = QDir(folder).filePath(variant + QLatin1Char('.') + type);
            m.lastTried = path;
            if (QFileInfo(path).isFile()) {
                m.baseName = variant;
                m.path = path;
                return m;
            }
        }
    }
    return m;
}

} // namespace documents
