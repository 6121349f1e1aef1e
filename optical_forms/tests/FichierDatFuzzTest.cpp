// Random and mutated answer files through the reading and the chains: no crash, no hang, every
// line number within the file, and nothing read that the chains could not carry. A fixed seed
// keeps a failure reproducible; the seed and the input are printed when one fails.
#include "FichierDat.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRandomGenerator>

using namespace fichier_dat;

namespace {

// Builds lines that fit `a`: a code in the layout of its form, a tab, then 240 marks. With cle 42
// a QCM code is "000042" plus an unpadded number, as in "00004217". Mutations thus start from
// input close to what the reading accepts.
QByteArray bonFichier(QRandomGenerator& r, const Attendu& a, int lignes)
{
    QByteArray f;
    for (int i = 0; i < lignes; ++i) {
        QByteArray code;
        switch (a.forme) {
        case Attendu::Forme::Voeux:
            code = QByteArray::number(100000 + r.bounded(900000)) + "-" + QByteArray::number(a.specialite).rightJustified(3, '0') + "-" +
                   QByteArray::number(a.semestre);
            break;
        case Attendu::Forme::Qcm:
            code = QByteArray::number(a.cle).rightJustified(6, '0') + QByteArray::number(r.bounded(1000));
            break;
        case Attendu::Forme::Enquete:
            code = QByteArray::number(a.cle).rightJustified(6, '0') + "-" + QByteArray::number(r.bounded(1000)).rightJustified(3, '0');
            break;
        }
        QByteArray m(240, '_');
        for (int k = 0; k < 20; ++k)
            m[r.bounded(240)] = "ABCDX"[r.bounded(5)];
        f += code + '\t' + m + "\n";
    }
    return f;
}

QByteArray muter(QRandomGenerator& r, QByteArray f)
{
    // An array of characters, not a string literal, so sizeof gives exactly 12 and the zero byte
    // can be drawn too.
    static const char speciaux[] = {'\n', '\r', '\t', '$', '-', '_', ' ', '0', '9', char(0), char(0xE9), char(0xFF)};
    const int n = 1 + r.bounded(8);
    for (int k = 0; k < n; ++k) {
        // Drawn again for each edit, since the size changes. An emptied file takes position 0,
        // where an insertion is still valid.
        const qsizetype pos = f.isEmpty() ? 0 : r.bounded(int(f.size()));
        switch (r.bounded(5)) {
        case 0: // replace a byte
            if (!f.isEmpty())
                f[pos] = speciaux[r.bounded(int(sizeof speciaux))];
            break;
        case 1: // insert a byte
            f.insert(pos, speciaux[r.bounded(int(sizeof speciaux))]);
            break;
        case 2: // drop a run
            f.remove(pos, r.bounded(300));
            break;
        case 3: // truncate
            f.truncate(pos);
            break;
        default: // any byte
            if (!f.isEmpty())
                f[pos] = char(r.bounded(256));
            break;
        }
    }
    return f;
}

QByteArray auHasard(QRandomGenerator& r)
{
    QByteArray f(r.bounded(2000), Qt::Uninitialized);
    // About one byte in four is forced to a character that shapes lines or codes; evenly drawn
    // bytes alone would form few lines and fields.
    for (char& c : f)
        c = r.bounded(4) == 0 ? "\n\t-$\r0"[r.bounded(6)] : char(r.bounded(256));
    return f;
}

// Returns void because the ASSERT macros leave the function with a plain return. They end this
// call only, so the caller has to look for a fatal failure itself.
void verifier(const QByteArray& octets, const Attendu& a, quint32 graine, int essai)
{
    // An upper bound: "a\n" counts as 2 although nothing follows the newline.
    const int lignes = int(octets.count('\n')) + 1;
    const Lecture l = lire(octets, a);
    const auto contexte = [&] { return testing::Message() << "graine " << graine << " essai " << essai << " octets " << octets.toHex().toStdString(); };
    int precedente = 0;
    for (const Faute& f : l.fautes) {
        ASSERT_GE(f.ligne, 1) << contexte();
        ASSERT_LE(f.ligne, lignes) << contexte();
        // Strictly increasing numbers mean at most one fault per line, listed in file order.
        ASSERT_GT(f.ligne, precedente) << contexte();
        ASSERT_FALSE(f.message.isEmpty()) << contexte();
        precedente = f.ligne;
    }
    precedente = 0;
    for (const Feuille& f : l.feuilles) {
        ASSERT_GE(f.ligne, 1) << contexte();
        ASSERT_LE(f.ligne, lignes) << contexte();
        ASSERT_GT(f.ligne, precedente) << contexte();
        ASSERT_GE(f.marques.size(), a.caracteres) << contexte();
        ASSERT_FALSE(f.code.contains(QLatin1Char('$')) || f.marques.contains(QLatin1Char('$'))) << contexte();
        ASSERT_FALSE(f.marques.contains(QLatin1Char('\r')) || f.marques.contains(QLatin1Char('\t'))) << contexte();
        precedente = f.ligne;
    }
    // Catches a line reported both ways: in 3 lines, 2 sheets and 2 faults would have to share
    // one.
    ASSERT_LE(l.feuilles.size() + l.fautes.size(), lignes) << contexte();
    // The chains of what was read: one item of three parts per marked box, closed by "$".
    const QString v = chaineVoeux(l.feuilles, QString(240, QLatin1Char('1')));
    ASSERT_TRUE(v.endsWith(QLatin1Char('$'))) << contexte();
    // "000012$1$A$$" holds 4 separators: 3 for its item and 1 that closes the chain, so (4 - 1) %
    // 3 is 0.
    if (a.forme == Attendu::Forme::Voeux)
        ASSERT_EQ((v.count(QLatin1Char('$')) - 1) % 3, 0) << contexte();
    // Asks for questions up to 60 even when 60 or 120 marks were enough to accept the sheet, so
    // short marks go through the chains as well.
    for (const QString& c : chainesBlocs(l.feuilles, 60, {1, 16, 31, 46, 60}, a.forme == Attendu::Forme::Enquete))
        ASSERT_TRUE(c.endsWith(QLatin1Char('$'))) << contexte();
}

} // namespace

TEST(FichierDatFuzz, FichiersMutesEtAuHasard)
{
    const quint32 graine = 20261215;
    // One generator serves the whole run, so a trial's input depends on the trials before it.
    QRandomGenerator r(graine);
    Attendu attendus[3];
    attendus[0].forme = Attendu::Forme::Voeux;
    attendus[0].specialite = 12;
    attendus[0].semestre = 1;
    attendus[1].forme = Attendu::Forme::Qcm;
    attendus[1].cle = 42;
    attendus[1].caracteres = 120;
    attendus[2].forme = Attendu::Forme::Enquete;
    attendus[2].cle = 7;
    attendus[2].caracteres = 60;

    QElapsedTimer t;
    t.start();
    for (int essai = 0; essai < 3000; ++essai) {
        // 3 and 4 share no factor, so each form meets both kinds of input: 250 random files and
        // 750 mutated ones.
        const Attendu& a = attendus[essai % 3];
        const QByteArray octets = essai % 4 == 0 ? auHasard(r) : muter(r, bonFichier(r, a, 1 + r.bounded(6)));
        verifier(octets, a, graine, essai);
        if (testing::Test::HasFatalFailure())
            return;
    }
    // No hang: a few thousand small files read in well under the suite's time, sanitizers included.
    EXPECT_LT(t.elapsed(), 60000);
}
