/*
 * Drives a cell's inline editor with synthetic key events, so that a test commits a text along the
 * same path as the keyboard.
 */
#include "SaisieCellule.h"

void taperDansCellule(ui::CellMatrix* m, int r, int c, const QString& texte)
{
    m->setCurrentIndex(m->model()->index(r, c));
    m->edit(m->model()->index(r, c));
    // Closed editors wait for their deletion: the open one is the one not hidden.
    QLineEdit* editeur = nullptr;
    for (auto* e : m->viewport()->findChildren<QLineEdit*>())
        if (!e->isHidden())
            editeur = e;
    // A fatal assertion returns from this helper alone: the calling test runs on, already marked
    // as failed.
    ASSERT_TRUE(editeur);
    editeur->setText(texte);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(editeur, &tab);
    for (auto* suivant : m->viewport()->findChildren<QLineEdit*>())
        if (suivant != editeur && !suivant->isHidden()) {
            QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(suivant, &echap);
        }
}
