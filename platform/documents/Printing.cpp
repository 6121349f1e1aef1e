/*
 * Finds report templates, renders them, writes the result to a temporary file and opens it on the
 * desktop; it also saves exported texts where the user chooses. The print methods load a template
 * through loadTemplate() and end in writeAndOpen(), while exports go through saveExport().
 * Template, folder, rendering and writing failures are shown to the user at the step that detects
 * them, so callers further up just return an empty path or false. Most lookups also record in
 * myPath_ the last path tried.
 */
#include "documents/Printing.h"

#include "foundation/PlatformLog.h"
#include "ui/Alert.h"
#include "ui/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace documents {

namespace {
const QString erreur = QStringLiteral("ERREUR");

void alert(const QString& message) { ui::Alert::run(erreur, message, QStringLiteral("OK")); }

// Without a QApplication no widget can be shown, so the answer is an empty path, the same as when
// the user cancels.
QString defaultChooser(const QString& startFolder, const QString& type)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QFileDialog dialog(nullptr, QString(), startFolder, QStringLiteral("*.%1").arg(type));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(type);
    dialog.selectFile(QString());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
} // namespace

Printing::Printing(ResourceSettings settings, QString temporaryFolder)
    : settings_(std::move(settings)), names_(std::move(temporaryFolder)), chooser_(defaultChooser)
{
}

QString Printing::trouverFichier(const QString& name, const QString& type)
{
    return trouverFichier(name, type, settings_.pays, settings_.langue);
}

// Works on a copy, so the country and language given here do not outlast the call. myPath_ is set
// even when nothing is found, which lets it tell where the search ended.
QString Printing::trouverFichier(const QString& name, const QString& type, const QString& pays, const QString& langue)
{
    ResourceSettings s = settings_;
    s.pays = pays;
    s.langue = langue;
    const ResourceMatch m = findResource(name, type, s);
    myPath_ = m.lastTried;
    return m.baseName;
}

// After the alert the noFolder_ callback runs if there is one. It may return, so callers still
// have to handle false.
bool Printing::checkFolder()
{
    if (names_.hasFolder())
        return true;
    alert(QStringLiteral("Pas de TEMP ou HOME directory, probleme grave, on quitte l'application !"));
    if (noFolder_)
        noFolder_();
    return false;
}

// An empty result means there is no temporary folder and the user has already been told.
QString Printing::creerFichierTemporaire(const QString& base, const QString& type)
{
    return checkFolder() ? names_.timestamped(base, type) : QString();
}

QString Printing::creerFichierTemporaireSimple(const QString& base, const QString& type)
{
    return checkFolder() ? names_.plain(base, type) : QString();
}

// The user sees a short sentence, while the path and the precise reason go to the log.
bool Printing::ecrireFichier(const QString& path, const QByteArray& data)
{
    QString why;
    if (writeFileAtomically(path, data, &why))
        return true;
    foundation::platformLog(QStringLiteral("ecriture de %1 : %2").arg(path, why));
    QApplication::beep();
    alert(QStringLiteral("Problème lors de l'écriture du fichier."));
    return false;
}

// False means only that no application took the file; the file itself is left in place.
bool Printing::openInWorkspace(const QString& path)
{
    if (ui::Workspace::openFile(path))
        return true;
    // The file is written all the same: the user must learn where to find it.
    ui::Alert::run(QStringLiteral("ATTENTION"),
                   QStringLiteral("Aucune application n'a pu ouvrir le fichier.\nIl se trouve ici :\n%1").arg(QFileInfo(path).absoluteFilePath()),
                   QStringLiteral("OK"));
    return false;
}

// exact replaces the object's settings for this search, but pays and langue are applied over
// either. Each nullopt comes after an alert, so callers need not show another. baseName must not
// be null.
std::optional<ReportTemplate> Printing::loadTemplate(const QString& name, const QString& pays, const QString& langue, QString* baseName,
                                                     const ResourceSettings* exact)
{
    ResourceSettings s = exact ? *exact : settings_;
    s.pays = pays;
    s.langue = langue;
    const ResourceMatch m = findResource(name, QStringLiteral("rpt"), s);
    myPath_ = m.lastTried;
    if (!m.found()) {
        alert(QStringLiteral("Le modèle d'impression %1 est introuvable.").arg(name));
        return std::nullopt;
    }
    QString why;
    auto tpl = ReportTemplate::load(m.path, &why);
    // Nothing is returned here: tpl is empty and goes back as nullopt, with baseName still set
    // because the file was found.
    if (!tpl)
        alert(QStringLiteral("Le modèle d'impression %1 n'est pas valide : %2").arg(m.baseName, why));
    *baseName = m.baseName;
    return tpl;
}

// Starts from blank settings and keeps only the folders, with an empty country and language, so
// the object's own country and language play no part in the search.
std::optional<ReportTemplate> Printing::modeleExact(const QString& name)
{
    ResourceSettings s;
    s.folders = settings_.folders;
    QString base;
    return loadTemplate(name, {}, {}, &base, &s);
}

// Silent, unlike modeleExact(): no alert, and myPath_ is left alone. An empty answer can mean not
// found, unreadable or an empty file.
QByteArray Printing::ressourceExacte(const QString& name, const QString& type) const
{
    ResourceSettings s;
    s.folders = settings_.folders;
    const ResourceMatch m = findResource(name, type, s);
    if (!m.found())
        return {};
    QFile f(m.path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the path of the written file, or an empty string once a failure has been shown. A
// rendering error is caught first, so no file is created for it.
QString Printing::writeAndOpen(const QString& base, ReportFormat format, const ReportOutput& out)
{
    if (!out.ok()) {
        alert(QStringLiteral("L'impression de %1 a échoué : %2").arg(base, out.error));
        return {};
    }
    const QString path = creerFichierTemporaire(base, format == ReportFormat::Pdf ? QStringLiteral("pdf") : QStringLiteral("eps"));
    // The order matters: nothing is written without a path, and both calls alert the user
    // themselves when they fail.
    if (path.isEmpty() || !ecrireFichier(path, out.data))
        return {};
    openInWorkspace(path); // the file is there even when no viewer starts: still answered
    return path;
}

// The other single-template methods all come here; they only fill in the format and, where it is
// not given, the country and language from the settings.
QString Printing::print(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                        const QString& langue, ReportFormat format)
{
    QString base;
    const auto tpl = loadTemplate(name, pays, langue, &base);
    if (!tpl)
        return {};
    // The file takes the base name of the template that was found, not the name asked for.
    return writeAndOpen(base, format, renderReport(*tpl, rows, info, format));
}

// Joins several templates into one PDF, all fed with the same rows and info. base names the file,
// since no single template could.
QString Printing::printPDF(const QStringList& names, const RowSource& rows, const QVariantMap& info, const QString& base)
{
    QList<ReportTemplate> templates;
    for (const QString& name : names) {
        QString found;
        auto tpl = loadTemplate(name, settings_.pays, settings_.langue, &found);
        // One missing or invalid template abandons the whole print; nothing has been rendered yet.
        if (!tpl)
            return {};
        templates << *tpl;
    }
    QList<ReportPart> parts;
    for (const ReportTemplate& t : templates)
        parts << ReportPart{t, rows, info};
    return writeAndOpen(base, ReportFormat::Pdf, renderReports(parts, ReportFormat::Pdf));
}

QString Printing::printPDF(const QString& name, const RowSource& rows, const QVariantMap& info)
{
    return print(name, rows, info, settings_.pays, settings_.langue, ReportFormat::Pdf);
}

QString Printing::printPDF(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                           const QString& langue)
{
    return print(name, rows, info, pays, langue, ReportFormat::Pdf);
}

QString Printing::printEPS(const QString& name, const RowSource& rows, const QVariantMap& info)
{
    return print(name, rows, info, settings_.pays, settings_.langue, ReportFormat::Eps);
}

QString Printing::printEPS(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                           const QString& langue)
{
    return print(name, rows, info, pays, langue, ReportFormat::Eps);
}

// A cancelled choice returns false without an alert, so false does not always mean that something
// failed.
bool Printing::saveExport(const QString& text, const QString& type, TextEncoding encoding)
{
    QString path = chooser_ ? chooser_(QDir::homePath(), type) : QString();
    if (path.isEmpty())
        return false;
    // Adds the suffix unless it is there already in any case: for type txt, "liste.TXT" stays and
    // "liste.csv" becomes "liste.csv.txt".
    if (QFileInfo(path).suffix().compare(type, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + type;
    return ecrireFichier(path, encodeText(text, encoding));
}

bool Printing::exporterElements(const QString& text, TextEncoding encoding)
{
    return saveExport(text, QStringLiteral("txt"), encoding);
}

// The content is the same encoded text as for a txt export; only the suffix differs, so that a
// spreadsheet opens it.
bool Printing::exporterDansTableurLesElements(const QString& text, TextEncoding encoding)
{
    return saveExport(text, QStringLiteral("xls"), encoding);
}

// Writes without opening and returns the path. The encoding is fixed to Latin-1, whereas the
// exports let the caller choose.
QString Printing::ecrireFichierTemporaire(const QString& base, const QString& type, const QString& text)
{
    const QString path = creerFichierTemporaire(base, type);
    if (path.isEmpty() || !ecrireFichier(path, encodeText(text, TextEncoding::Latin1)))
        return {};
    return path;
}

// Opens a spreadsheet template and then the data file. dataPath must already be written, as
// nothing here creates it.
bool Printing::exporterElementsDeFichier(const QString& dataPath, const QString& templateName, const QString& type)
{
    const ResourceMatch m = findResource(templateName, type, settings_);
    myPath_ = m.lastTried;
    if (!m.found()) {
        alert(QStringLiteral("Le modèle de tableur %1 est introuvable.").arg(templateName));
        return false;
    }
    QString modele = m.path;
    // A template built into the program is no file the desktop can open: it opens from a copy in
    // the temporary folder.
    if (modele.startsWith(QLatin1Char(':'))) {
        // A path starting with a colon is a Qt resource: QFile can read it, but other programs
        // cannot.
        QFile source(modele);
        const QString copie = creerFichierTemporaire(m.baseName, type);
        if (copie.isEmpty() || !source.open(QIODevice::ReadOnly) || !ecrireFichier(copie, source.readAll()))
            return false;
        modele = copie;
    }
    // The template goes first, and if it cannot be opened the data is not opened either.
    if (!openInWorkspace(modele))
        return false;
    return openInWorkspace(dataPath);
}

} // namespace documents
