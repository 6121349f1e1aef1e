#pragma once
// Printing and spreadsheet exports for the application object: the institution's variant of a
// resource, the temporary file names, a report rendered into the temporary folder and opened in
// the desktop's viewer, a text saved where the user chooses, a spreadsheet template opened
// before its data file. Every failure is told to the user in an "ERREUR" alert and answered as
// an empty path or false; a file written that no application opens is told with its full path.
#include "documents/ReportRenderer.h"
#include "documents/ResourceLookup.h"
#include "documents/Spreadsheet.h"
#include "documents/TemporaryNames.h"

#include <QVariantMap>

#include <functional>

namespace documents {

class Printing {
public:
    // The save panel: the folder it starts in and the type required; answers the chosen path,
    // empty when cancelled.
    using SavePathChooser = std::function<QString(const QString& startFolder, const QString& type)>;

    explicit Printing(ResourceSettings settings = {}, QString temporaryFolder = TemporaryNames::defaultFolder());

    void setResourceSettings(const ResourceSettings& s) { settings_ = s; }
    const ResourceSettings& resourceSettings() const { return settings_; }
    // Runs after the alert telling that there is neither a temporary nor a home folder (the
    // application ends itself there).
    void setNoFolderHandler(std::function<void()> handler) { noFolder_ = std::move(handler); }
    void setSavePathChooser(SavePathChooser chooser) { chooser_ = std::move(chooser); }

    // The base name of the variant found (the name itself when none is there).
    QString trouverFichier(const QString& name, const QString& type);
    QString trouverFichier(const QString& name, const QString& type, const QString& pays, const QString& langue);
    // The full path of the last variant tried.
    const QString& myPath() const { return myPath_; }

    QString creerFichierTemporaire(const QString& base, const QString& type);
    QString creerFichierTemporaireSimple(const QString& base, const QString& type);

    // The report rendered to a new temporary file named after the template's variant, then
    // opened; answers the file's path (for the mail of documents too), empty on failure.
    QString printPDF(const QString& name, const RowSource& rows, const QVariantMap& info);
    QString printPDF(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                     const QString& langue);
    QString printEPS(const QString& name, const RowSource& rows, const QVariantMap& info);
    QString printEPS(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                     const QString& langue);

    // Several templates rendered one after the other into one PDF named after base, then opened.
    QString printPDF(const QStringList& names, const RowSource& rows, const QVariantMap& info, const QString& base);

    // A template by its exact name, without the institution's, country's or language's variants;
    // nothing (after its alert) when it is missing or not valid.
    std::optional<ReportTemplate> modeleExact(const QString& name);
    // A PDF rendered by the caller, written to a new temporary file named after base, then
    // opened; answers the file's path, empty on failure.
    QString ecrireEtOuvrirPDF(const QString& base, const ReportOutput& out) { return writeAndOpen(base, ReportFormat::Pdf, out); }
    // A resource file (a picture...) by its exact name and type: its bytes, empty when none.
    QByteArray ressourceExacte(const QString& name, const QString& type) const;

    // Save panel starting in the home folder with the type "txt" (exporterElements) or "xls"
    // (exporterDansTableurLesElements); the text stays tab-separated. False when cancelled or
    // not written.
    bool exporterElements(const QString& text, TextEncoding encoding = TextEncoding::Latin1);
    bool exporterDansTableurLesElements(const QString& text, TextEncoding encoding = TextEncoding::Latin1);

    // A laid-out export: the data written in Latin-1 to a new temporary file; answers its path.
    QString ecrireFichierTemporaire(const QString& base, const QString& type, const QString& text);
    // Opens the template's variant (type "xls", "ods" or the given one), then the data file; a
    // template built into the program opens from a copy in the temporary folder.
    bool exporterElementsDeFichier(const QString& dataPath, const QString& templateName, const QString& type);

    // Writes the bytes; on failure the alert "Problème lors de l'écriture du fichier.".
    bool ecrireFichier(const QString& path, const QByteArray& data);

private:
    QString print(const QString& name, const RowSource& rows, const QVariantMap& info, const QString& pays,
                  const QString& langue, ReportFormat format);
    std::optional<ReportTemplate> loadTemplate(const QString& name, const QString& pays, const QString& langue, QString* baseName,
                                               const ResourceSettings* exact = nullptr);
    QString writeAndOpen(const QString& base, ReportFormat format, const ReportOutput& out);
    bool saveExport(const QString& text, const QString& type, TextEncoding encoding);
    bool openInWorkspace(const QString& path);
    bool checkFolder();

    ResourceSettings settings_;
    TemporaryNames names_;
    QString myPath_;
    std::function<void()> noFolder_;
    SavePathChooser chooser_;
};

} // namespace documents
