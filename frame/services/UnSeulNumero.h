#pragma once
// A field that asks for one student (or one person) by his number: a list typed, or anything but
// digits, would otherwise print the first number's document alone, or another's.
#include <QRegularExpression>
#include <QString>

// The refusal of the field's text, empty when it is one number (blanks around it) or nothing.
inline QString refusUnSeulNumero(const QString& texte, const QString& de = QStringLiteral("d'étudiant"))
{
    static const QRegularExpression unNombre(QStringLiteral("^[0-9]+$"));
    const QString numero = texte.trimmed();
    if (numero.isEmpty() || unNombre.match(numero).hasMatch())
        return {};
    return QStringLiteral("Un seul numéro %1, en chiffres : « %2 » n'en est pas un.").arg(de, numero);
}
