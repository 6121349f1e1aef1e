#pragma once
// What the diploma supplement's settings window and the supplements window share: their radio
// rows of options, the country and language lists the texts are read in, and the check of the
// typed texts before a save.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QComboBox;
class QWidget;
namespace ui {
class Matrix;
}

namespace supplement {

// A one-row radio matrix of (label, tag) cells in the box's own layout, the first cell chosen.
ui::Matrix* matriceRadio(QWidget* boite, const char* nom, const QList<QPair<QString, int>>& cellules);

// The countries still valid, by name; the caller keeps the list's signals blocked.
void remplirPays(QComboBox* pays);
// The languages of the chosen country: the installation's language for its own country, else the first.
void remplirLangues(QComboBox* pays, QComboBox* langue);

// Each text of (attribute, outlet) as typed must fit a multilingual text; false after the alert of the first that does not.
bool textesValides(const QList<QPair<QString, QString>>& textes, const std::function<QWidget*(const QString&)>& controle,
                   const std::function<QString(const QString&)>& texteSaisi);

} // namespace supplement
