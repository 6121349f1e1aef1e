/*
 * Looks up absence constants, individuals' photos and an establishment's logo, using the
 * application's data bus. selectionnerEOD() loads the constants into oconstEOD_, and
 * recupererAbsence() searches only those loaded rows, so it gives an empty text until they are
 * there. Photos and logos are looked up afresh on each call. When the application, the bus, the
 * row or the picture is missing, the methods give an empty value or leave the frame empty.
 */
#include "UtilAbsences.h"

#include "ContexteApplication.h"
#include "KVADataBusOC.h"
#include "documents/Printing.h"
#include "documents/ResourceLookup.h"
#include "foundation/Value.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPixmap>

namespace {
const QString kEntite = QStringLiteral("VrelConstanteAbsence");

// A picture Qt can read (JPEG, PNG, TIFF ...); a null image otherwise.
QImage imageDe(const QVariant& donnees)
{
    if (foundation::isEmptyValue(donnees))
        return {};
    return QImage::fromData(donnees.toByteArray());
}
} // namespace

UtilAbsences::UtilAbsences(QObject* parent) : QObject(parent), mySort{orm::SortOrdering::ascending(QStringLiteral("cabsKey"))} {}

UtilAbsences* UtilAbsences::deLApplication()
{
    // The cast crosses to QObject and gives null when the current application is absent or is not
    // one. Only direct children are searched, so a UtilAbsences owned by a window is not returned.
    auto* app = dynamic_cast<QObject*>(ContexteApplication::courant());
    return app ? app->findChild<UtilAbsences*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ContexteApplication* UtilAbsences::application() const
{
    // An object parented to an application uses that one; with another parent, or none, it falls
    // back on the current application.
    if (auto* app = dynamic_cast<ContexteApplication*>(parent()))
        return app;
    return ContexteApplication::courant();
}

void UtilAbsences::selectionnerEOD()
{
    ContexteApplication* app = application();
    if (!app || !app->superDataBus())
        return;
    app->superDataBus()->fetchTable(&oconstEOD_, kEntite, myQualifier, mySort, false);
    myResult = oconstEOD_.allObjects();
}

QString UtilAbsences::recupererAbsence(const QString& mot, const QVariant& pourCle) const
{
    static const QHash<QString, QString> attributs = {
        {QStringLiteral("CODE"), QStringLiteral("cabsCode")},
        {QStringLiteral("LIBELLE"), QStringLiteral("cabsLibelle")},
        {QStringLiteral("ABREVIATION"), QStringLiteral("cabsAbreviation")},
    };
    const QString attribut = attributs.value(mot);
    bool ok = false;
    const qlonglong cle = pourCle.toLongLong(&ok);
    // The words are matched exactly, so "code" gives an empty text, as does a key that is not a
    // number.
    if (attribut.isEmpty() || !ok)
        return {};
    for (const auto& r : oconstEOD_.displayedObjects()) {
        if (r->valueForKey(QStringLiteral("cabsKey")).toLongLong() != cle)
            continue;
        const QVariant v = r->valueForKey(attribut);
        const ContexteApplication* app = application();
        return app ? app->recupererChaine(v) : foundation::displayText(v);
    }
    return {};
}

QString UtilAbsences::avecPhoto() const
{
    const ContexteApplication* app = application();
    return app ? app->constante(QStringLiteral("VREL_CONSTANTE_PHOTO")).toString() : QString();
}

void UtilAbsences::selectionnerPhoto(const QVariant& noIndividu, QLabel* dansCadre)
{
    if (!dansCadre)
        return;
    // Cleared before the tests below, so the previous person's photo does not stay under a new
    // number.
    dansCadre->clear();
    if (noIndividu.toLongLong() == 0 || avecPhoto() == QLatin1String("NON"))
        return;
    // The first table with a usable picture wins: a number found in the first two shows the
    // picture of the first.
    for (const char* table : {"PalstPhotosEmployes", "PalstPhotosEtudiants", "PalstPhotosEtudiantsOld"})
        if (chercherPhoto(noIndividu, QLatin1String(table), dansCadre))
            return;
}

bool UtilAbsences::chercherPhoto(const QVariant& noIndividu, const QString& dansTable, QLabel* pourCadre)
{
    ContexteApplication* app = application();
    if (!app || !app->superDataBus() || !pourCadre)
        return false;
    KVADataBusOC* bus = app->superDataBus();
    // Not distinct: two identical rows are still two rows.
    const auto rows = bus->fetchArrayWithEOC(bus->dataBusEditingContext(), dansTable,
                                             orm::Qualifier::parse(QStringLiteral("noIndividu = %d"), {noIndividu.toLongLong()}), {},
                                             false);
    // No row and several rows end alike: a picture is shown only when the number names exactly
    // one.
    if (rows.size() != 1)
        return false;
    // Data that is no picture shows nothing: the next table may have one.
    const QImage image = imageDe(rows.first()->valueForKey(QStringLiteral("datasPhoto")));
    if (image.isNull())
        return false;
    pourCadre->setPixmap(QPixmap::fromImage(image));
    return true;
}

QByteArray UtilAbsences::logoDesRessources(const QString& nom) const
{
    ContexteApplication* app = application();
    if (!app)
        return {};
    const documents::ResourceMatch m = documents::findResource(nom, QStringLiteral("tiff"), app->printing().resourceSettings());
    if (!m.found())
        return {};
    QFile f(m.path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray UtilAbsences::selectionnerLogoPourEtablissement(const QString& code)
{
    for (const QString& nom : {QStringLiteral("Logo"), QStringLiteral("LogoUniversite")}) {
        const QByteArray logo = logoDesRessources(nom);
        // An empty file counts as a missing one, so the next name is tried. The bytes are returned
        // as read, without decoding them.
        if (!logo.isEmpty())
            return logo;
    }
    ContexteApplication* app = application();
    if (!app || !app->superDataBus())
        return {};
    // The parameter must read exactly "OUI"; photos work the other way, looked up unless their
    // constant is "NON".
    if (app->getStringValue(QStringLiteral("PALST_PHOTO"), QStringLiteral("PALST.PALST_PARAMETRES")) != QLatin1String("OUI"))
        return {};
    KVADataBusOC* bus = app->superDataBus();
    const auto rows = bus->fetchArrayWithEOC(bus->dataBusEditingContext(), QStringLiteral("PalstPhotosStructures"),
                                             orm::Qualifier::parse(QStringLiteral("toPalstStructureBve.cRne = %@"), {code}), {},
                                             false);
    if (rows.size() != 1)
        return {};
    const QImage image = imageDe(rows.first()->valueForKey(QStringLiteral("datasPhoto")));
    if (image.isNull())
        return {};
    // The picture is encoded again, so the database logo comes out as TIFF whatever its stored
    // format. write() fails when Qt has no TIFF writer, and the result is then empty.
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    return writer.write(image) ? tiff : QByteArray();
}
