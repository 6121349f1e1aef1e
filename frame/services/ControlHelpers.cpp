/*
 * Reads, fills, titles and colours the controls that the windows share. A combo-box item is one
 * text cut into fields at the separator, and reading, selecting and typed entry all depend on that
 * layout. Matrix cells carry their meaning in their tags: titrerSemestres writes the semester
 * numbers there and choisirSemestre reads them back. No state is kept here between calls; results
 * go into the widgets, the return value or the caller's variables.
 */
#include "ControlHelpers.h"

#include "KVADataBusOC.h"
#include "foundation/Value.h"
#include "ui/Alert.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSet>

QString ControlHelpers::recupererValeur(int index, const QComboBox* duComboBox, QStringList* myResult)
{
    if (!duComboBox || duComboBox->currentIndex() < 0)
        return {};
    return recupererValeur(index, duComboBox, duComboBox->currentIndex(), myResult);
}

QString ControlHelpers::recupererValeur(int index, const QComboBox* duComboBox, int pourObjet, QStringList* myResult)
{
    // On this early return myResult keeps whatever the caller had in it.
    if (!duComboBox || pourObjet < 0 || pourObjet >= duComboBox->count())
        return {};
    const QStringList fields = duComboBox->itemText(pourObjet).split(itemSeparator());
    // The fields are handed over before the index is checked, so a caller gets them even when the
    // index matches no field.
    if (myResult)
        *myResult = fields;
    // With "L1 ---> Licence", index 0 gives "L1", index 1 "Licence" and index 2 the empty text.
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

void ControlHelpers::selectionnerValeur(const QString& code, QComboBox* duComboBox)
{
    if (!duComboBox)
        return;
    for (int i = 0; i < duComboBox->count(); ++i) {
        const QString text = duComboBox->itemText(i);
        // An item without the separator is a single field, so its whole text is compared as the
        // code.
        if (text.section(itemSeparator(), 0, 0) == code) {
            duComboBox->setCurrentIndex(i);
            if (duComboBox->isEditable())
                duComboBox->setEditText(text);
            return;
        }
    }
    // Dropping the selection matters: otherwise recupererValeur would go on answering the code of
    // the item chosen before.
    duComboBox->setCurrentIndex(-1);
    if (duComboBox->isEditable())
        duComboBox->setEditText(QString());
}

void ControlHelpers::rendreSaisissable(QComboBox* comboBox)
{
    if (!comboBox)
        return;
    comboBox->setEditable(true);
    // By default an editable combo box adds the typed text as a new item when Return is pressed;
    // this turns that off.
    comboBox->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit* saisie = comboBox->lineEdit();
    // The combo box is the connection's context object, so the connection ends with it and the
    // captured pointer is not used afterwards.
    QObject::connect(saisie, &QLineEdit::editingFinished, comboBox, [comboBox, saisie] {
        // Only what the user typed is read: a text set by the program (an empty text over a
        // chosen item) stays as it is.
        if (!saisie->isModified())
            return;
        const QString tape = saisie->text();
        int trouve = -1;
        // The passes try the whole text (-1), then the code (0), then the label (1), each over all
        // the items. A code therefore beats a label found earlier in the list: with "A ---> B" and
        // "B ---> C", typing "B" chooses the second. An empty text skips the search and brings
        // back the chosen item.
        for (int champ = -1; champ <= 1 && trouve < 0 && !tape.isEmpty(); ++champ)
            for (int i = 0; i < comboBox->count() && trouve < 0; ++i) {
                const QString texte = comboBox->itemText(i);
                if ((champ < 0 ? texte : texte.section(itemSeparator(), champ, champ)) == tape)
                    trouve = i;
            }
        if (trouve >= 0) {
            // Compared before the index is set; afterwards the two would be equal.
            const bool change = trouve != comboBox->currentIndex();
            comboBox->setCurrentIndex(trouve);
            comboBox->setEditText(comboBox->itemText(trouve));
            // setCurrentIndex does not emit activated, which Qt keeps for the user's own choices,
            // so it is emitted here for the slots that wait for it.
            if (change)
                emit comboBox->activated(trouve);
        } else {
            comboBox->setEditText(comboBox->currentIndex() < 0 ? QString() : comboBox->itemText(comboBox->currentIndex()));
        }
        // Return and the later loss of focus can each emit editingFinished; with the flag down,
        // the second one is ignored.
        saisie->setModified(false);
    });
}

void ControlHelpers::nettoyerMatrice(ui::Matrix* matrix)
{
    if (!matrix)
        return;
    for (QAbstractButton* cell : matrix->cells())
        matrix->setState(cell, 0);
}

void ControlHelpers::selectionnerMatrice(ui::Matrix* matrix, int avecTag, const QString& etKey)
{
    if (!matrix)
        return;
    for (QAbstractButton* cell : matrix->cells())
        if (ui::Matrix::tag(cell) == avecTag && ui::Matrix::keyEquivalent(cell) == etKey)
            matrix->setState(cell, 1);
}

QStringList ControlHelpers::recupererValeursDeMatrice(const ui::Matrix* matrix)
{
    QStringList out;
    if (!matrix)
        return out;
    for (const QAbstractButton* cell : matrix->cells())
        if (ui::Matrix::state(cell) == 1)
            out << ui::Matrix::keyEquivalent(cell) + QString::number(ui::Matrix::tag(cell));
    return out;
}

void ControlHelpers::initialiserCellule(QLineEdit* cell, bool active, bool vide)
{
    if (!cell)
        return;
    cell->setReadOnly(!active);
    QPalette p = cell->palette();
    p.setColor(QPalette::Base, active ? QColor(Qt::white) : QColor::fromRgbF(60 / 255.0, 170 / 255.0, 1.0, 1.0));
    cell->setPalette(p);
    if (vide)
        cell->setText(QString());
    else
        cell->update();
}

void ControlHelpers::configurerPopUpButton(QComboBox* popUp, const QString& avecEntite, const QString& cle,
                                           const QString& etLimitation, KVADataBusOC& dataBus)
{
    if (!popUp)
        return;
    orm::QualifierPtr q = orm::Qualifier::comparison(cle, orm::Qualifier::Op::NotEqual, foundation::null());
    // The optional limit is joined to the non-null test, so both must hold.
    if (!etLimitation.isEmpty())
        q = orm::Qualifier::andOf({q, orm::Qualifier::comparison(etLimitation, orm::Qualifier::Op::Equal, QStringLiteral("O"))});
    const auto records = dataBus.fetchEntityName(avecEntite, q, {orm::SortOrdering::ascending(cle, true)});
    QSet<QString> seen;
    int position = 0;
    for (const auto& r : records) {
        const QString value = foundation::displayText(r->valueForKey(cle));
        // Duplicates are judged on the displayed text, case included: "ab" and "AB" both stay,
        // although the sort ignores case.
        if (seen.contains(value))
            continue;
        seen.insert(value);
        // The growing position keeps the fetched order and pushes the items already there down.
        popUp->insertItem(position++, value);
    }
    // The placeholder of the form comes after the values just put in.
    for (int i = position; i < popUp->count(); ++i)
        if (popUp->itemText(i) == cle) {
            // The search began after the inserted values, so a real value spelled like the key is
            // kept. Stopping at once also avoids going on with indexes that the removal has
            // shifted.
            popUp->removeItem(i);
            break;
        }
}

void ControlHelpers::tableViewWillDisplayCell(ui::TableView* tableView, ui::CellAppearance& willDisplayCell,
                                              const ui::TableColumn& forTableColumn, int row,
                                              orm::DisplayGroup* andEODisplayGroup)
{
    ui::CellAppearance& cell = willDisplayCell;
    // The colours go from weakest to strongest: the table's background with black text, red for
    // the flag columns, then the status colours over both. A row with code "#" is white on red
    // even in a flag column.
    if (tableView)
        cell.backgroundColor = tableView->defaultAppearance().backgroundColor;
    cell.textColor = Qt::black;
    static const QStringList flagColumns = {QStringLiteral("idiplPassage"), QStringLiteral("idiplRedoublant"),
                                            QStringLiteral("idiplRegimeSpecial")};
    if (flagColumns.contains(forTableColumn.identifier))
        cell.textColor = Qt::red;

    QString resCode;
    // Without a group, or for a row outside it, the code stays empty and matches no status below.
    if (andEODisplayGroup && row >= 0 && row < andEODisplayGroup->count())
        resCode = foundation::displayText(andEODisplayGroup->displayedObjects()[row]->valueForKey(QStringLiteral("resCode")));
    struct Colours {
        const char* code;
        QColor background;
        QColor text;
    };
    static const Colours byStatus[] = {
        {"D", QColor(Qt::blue), QColor(Qt::white)},
        {"Z", QColor(Qt::blue), QColor(Qt::white)},
        {"H", QColor(Qt::blue), QColor(Qt::white)},
        {"W", QColor::fromRgbF(0.5, 0.0, 0.5), QColor(Qt::white)},
        {"#", QColor(Qt::red), QColor(Qt::white)},
        {"1", QColor(Qt::cyan), QColor(Qt::black)},
        {"2", QColor(Qt::yellow), QColor(Qt::black)},
    };
    for (const auto& c : byStatus)
        if (resCode == QLatin1String(c.code)) {
            cell.backgroundColor = c.background;
            cell.textColor = c.text;
            break;
        }
    cell.drawsBackground = true;
}

namespace {

// Brings a label down to its bare words: "&Nom :" becomes "Nom". Blanks are trimmed again after
// each colon is removed, so "Nom : :" gives the same.
QString texteDuLibelle(const QLabel* label)
{
    if (!label)
        return {};
    QString t = label->text();
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t = t.chopped(1).trimmed();
    return t;
}

// A nested layout or a spacer has no widget, and a widget may not be a label; the cast then gives
// null and the text is empty.
QString texteDuLibelle(const QLayoutItem* item) { return texteDuLibelle(item ? qobject_cast<const QLabel*>(item->widget()) : nullptr); }

// The label beside the field in the layout that holds it, searched through nested layouts.
QString libelleDansLayout(const QLayout* layout, const QWidget* champ)
{
    if (!layout)
        return {};
    // indexOf finds only what this layout holds directly; fields in nested layouts are reached by
    // the recursion at the end.
    const int index = layout->indexOf(champ);
    if (index >= 0) {
        // Forms and grids are handled before the general case, because the order of their items
        // does not tell which one stands beside the field.
        if (const auto* form = qobject_cast<const QFormLayout*>(layout)) {
            int row = -1;
            QFormLayout::ItemRole role = QFormLayout::LabelRole;
            form->getItemPosition(index, &row, &role);
            // A field that spans the whole row has no label beside it and gives the empty text.
            return role == QFormLayout::FieldRole ? texteDuLibelle(form->itemAt(row, QFormLayout::LabelRole)) : QString();
        }
        if (const auto* grid = qobject_cast<const QGridLayout*>(layout)) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return column > 0 ? texteDuLibelle(grid->itemAtPosition(row, column - 1)) : QString();
        }
        return index > 0 ? texteDuLibelle(layout->itemAt(index - 1)) : QString();
    }
    for (int i = 0; i < layout->count(); ++i) {
        // layout() is null for an item that is not itself a layout, and the call then returns at
        // once. The first text found ends the search.
        const QString t = libelleDansLayout(layout->itemAt(i)->layout(), champ);
        if (!t.isEmpty())
            return t;
    }
    return {};
}

} // namespace

QString ControlHelpers::libelleDuChamp(const QWidget* champ)
{
    if (!champ)
        return {};
    // Buddies are looked for in the whole window and win over the position in the layout, even
    // when the buddy's text is empty.
    for (const QLabel* label : champ->window()->findChildren<QLabel*>())
        if (label->buddy() == champ)
            return texteDuLibelle(label);
    return champ->parentWidget() ? libelleDansLayout(champ->parentWidget()->layout(), champ) : QString();
}

bool ControlHelpers::listeVide(const orm::DisplayGroup* liste, const QString& aucun, const QString& action)
{
    // A null list counts as empty and raises the same alert.
    if (liste && liste->count() > 0)
        return false;
    ui::Alert::run(QStringLiteral("IMPOSSIBLE..."), QStringLiteral("Il n'y a %1 dans la liste : rien à %2 !").arg(aucun, action),
                   QStringLiteral("OK"));
    return true;
}

std::optional<std::pair<int, int>> ControlHelpers::semestresDuNiveau(const QString& monoSemestre, int monoPosition,
                                                                     const QString& semestrialisation, int niveau)
{
    // Level 2 covers semesters 3 and 4. For a single-semester diploma, position 1 gives 3 and 3,
    // position 2 gives 4 and 4, and position 3 keeps both.
    int premier = 2 * niveau - 1, second = 2 * niveau;
    if (monoSemestre == QLatin1String("O")) {
        switch (monoPosition) {
        case 1: second = premier; break;
        case 2: premier = second; break;
        case 3: break;
        default: return std::nullopt;
        }
    } else if (semestrialisation == QLatin1String("N")) {
        // Reached only when the diploma is not single-semester: "N" then leaves the first number
        // in both places, 3 and 3 for level 2.
        second = premier;
    }
    return std::pair{premier, second};
}

ui::Matrix* ControlHelpers::creerMatriceSemestres(QWidget* zone)
{
    auto* m = new ui::Matrix(ui::Matrix::Mode::Radio, ui::Matrix::CellType::PushButton, zone);
    m->setObjectName(QStringLiteral("oconstTSemestre"));
    m->addCell(0, 0, QStringLiteral("Semestre"), 0);
    m->addCell(0, 1, QStringLiteral("Semestre"), 0);
    m->selectCellAtRow(0, 0);
    // The zone must already have a layout when this is called.
    zone->layout()->addWidget(m);
    return m;
}

void ControlHelpers::titrerSemestres(QAbstractButton* cellule0, QAbstractButton* cellule1, const orm::RecordPtr& habilitation, int niveau)
{
    const auto valeur = [&](const char* k) {
        return foundation::displayText(habilitation ? habilitation->valueForKeyPath(QStringLiteral("toVrelFormationDiplome.") + QLatin1String(k)) : QVariant());
    };
    // A position that is not a number converts to 0, which the rule does not know, so a
    // single-semester diploma then keeps its present titles.
    const auto numeros = semestresDuNiveau(valeur("fdipMonoSemestre"), valeur("fdipMonoPosition").toInt(), valeur("fdipSemestrialisation"), niveau);
    if (!numeros)
        return;
    const std::pair<QAbstractButton*, int> cellules[] = {{cellule0, numeros->first}, {cellule1, numeros->second}};
    for (const auto& [cellule, numero] : cellules)
        if (cellule) {
            // When the two numbers are equal, both cells get the same title and tag, and choosing
            // either leads to the same semester.
            cellule->setText(QStringLiteral("Semestre %1").arg(numero));
            ui::Matrix::setTag(cellule, numero);
        }
}

void ControlHelpers::titrerParites(ui::Matrix* parites)
{
    // The tag is the semester number modulo 2: semester 3 belongs to 1, semester 4 to 0.
    const std::pair<int, const char*> cellules[] = {{1, "Semestre Impair"}, {0, "Semestre Pair"}};
    for (int j = 0; j < 2; ++j)
        if (QAbstractButton* cellule = parites->cellAtRow(0, j)) {
            cellule->setText(QString::fromLatin1(cellules[j].second));
            ui::Matrix::setTag(cellule, cellules[j].first);
        }
}

void ControlHelpers::fondDeLigne(ui::TableView* table, ui::CellAppearance& cell, int row)
{
    // A table without a display group has no selected row, so each row gets the background below.
    const bool choisie = table->displayGroup() && table->displayGroup()->selectionIndexes().contains(row);
    cell.drawsBackground = !choisie;
    if (!choisie) {
        // A widget inside a scroll area has the viewport as parent and the scroll area as
        // grandparent. When that is not what is found, the table's own palette is used.
        const auto* cadre = qobject_cast<QAbstractScrollArea*>(table->parentWidget() ? table->parentWidget()->parentWidget() : nullptr);
        cell.backgroundColor = (cadre ? cadre : static_cast<QWidget*>(table))->palette().color(QPalette::Window);
    }
}

bool ControlHelpers::choisirSemestre(ui::Matrix* semestres, int& mySemestre, QLineEdit* titre)
{
    QAbstractButton* cellule = semestres->selectedCell();
    // Tags are compared, not cells, so moving between two cells with the same number counts as no
    // change and leaves the title alone.
    if (!cellule || ui::Matrix::tag(cellule) == mySemestre)
        return false;
    // Written through the reference, so the caller's semester is already the new one when true
    // comes back and it can reload.
    mySemestre = ui::Matrix::tag(cellule);
    titre->setText(cellule->text());
    return true;
}
