#pragma once
// Writing the multilingual texts of an item: its complement row holds one text number per text;
// each text is a row of PalstTexteMultilingue (number, country, language). Used by the update
// procedures of every item that keeps such texts.
#include "database/Procedures.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariantMap>

namespace orvanel {

// Writes, for the procedure's country and language, the texts given as (attribute of the item's
// row, procedure argument); the row keyed by `cle` is created when missing, with `autres` values
// set in either case. A text without a number gets a new one. Refuses without a country or a language.
void ecrireTextesMultilingues(database::ProcedureContext& c, const QString& entite, const QVariantMap& cle,
                              const QList<QPair<QString, QString>>& textes, const QVariantMap& autres = {});

// A number no text holds and no row names: numbers are shared by every item, country and year.
qlonglong nouveauNumeroDeTexte(database::ProcedureContext& c);

// A save of texts that declares "textechaine" writes only the texts it names there, each as
// "argument$fingerprint of the text loaded$", closed by one more "$"; a text stored since with
// another content is refused. The fingerprint of a text (the empty text for none; the spaces
// around a text do not count).
QString empreinteDeTexte(const QString& texte);
bool declareLesTextesChanges(database::ProcedureContext& c);
QHash<QString, QString> textesChanges(database::ProcedureContext& c);
// Refuses, naming the text `nom`, when the text `numero` (empty: none yet) of the country and
// language is no longer the one whose fingerprint the window sent.
void exigerTexteCharge(database::ProcedureContext& c, const QVariant& numero, const QVariant& pays, const QVariant& langue, const QString& nom,
                       const QString& empreinte);

// The window's side of "textechaine": each text as it was stored and as its field showed it.
class TextesCharges {
public:
    void vider() { textes_.clear(); }
    void retenir(const QString& argument, const QString& stocke, const QString& affiche) { textes_.insert(argument, {stocke, affiche}); }
    // The chain of the texts whose field shows something else now ("argument" with what it shows),
    // each with the fingerprint of what was stored; a text never read counts as changed from none.
    QString chaine(const QList<QPair<QString, QString>>& affiches) const;

private:
    QHash<QString, QPair<QString, QString>> textes_;
};

} // namespace orvanel
