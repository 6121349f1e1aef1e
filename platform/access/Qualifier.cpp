/*
 * Reads a qualifier text into a tree of comparisons joined by and, or and not, and tests that tree
 * on records in memory. tokenize cuts the text into tokens, QualifierParser builds nodes from them
 * by recursive descent and takes the arguments in the order of their placeholders. evaluate walks
 * the tree; a comparison reads its value from the record, converts the literal to the attribute's
 * type and goes through compareOne to compareValues or likeMatch. Nodes are shared as pointers to
 * const, yet evaluate and attributeIndexIn write mutable caches in them, so threads that share a
 * tree must take turns evaluating it.
 */
#include "access/Qualifier.h"

#include "access/EditingContext.h"
#include "access/Record.h"
#include "foundation/Value.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

#include <optional>

namespace orm {

// Evaluation, comparison, literal conversion and toString share this one test, so a change in what
// counts as null reaches them together.
bool Qualifier::isNullOperand(const QVariant& v) { return foundation::isEmptyValue(v); }

namespace {

// Word operators have types of their own and are recognised in any letter case. A key spelled like
// one of them, such as "not" or "like", can enter a parsed text only as the argument of a %K
// placeholder.
enum class Tok { End, Ident, String, Number, Op, LParen, RParen, And, Or, Not, Nil, Like, ILike, Placeholder };

struct Token {
    Tok type = Tok::End;
    QString text;
    // Offset of the token's first character, counted from 0; describe turns it into the position
    // shown in messages.
    int pos = 0;
};

// Nesting past this is no qualifier a window builds; refusing it keeps the recursive parser off
// the stack's end (the formula engine has the same limit).
constexpr int kMaxNesting = 200;

// One-pass arg(): a "%1" inside the qualifier's own text must stay as it is.
QString describe(const QString& format, int pos)
{
    // Positions in messages count from 1: in "a ~ b" the unknown character has offset 2 and is
    // reported at position 3.
    return QStringLiteral("qualifier \"%1\" cannot be read at position %2").arg(format, QString::number(pos + 1));
}

// One pass from left to right. The list ends with exactly one End token, which lets the parser
// look at the current token without testing for the end of the vector.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.type = c == QLatin1Char('(') ? Tok::LParen : Tok::RParen;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const QChar q = c;
            ++i;
            QString text;
            bool closed = false;
            // Inside quotes a backslash gives the next character as it is, so 'a\\*' reaches
            // likeMatch as a\*, where the remaining backslash makes the star literal. A doubled
            // quote gives one quote: 'l''an' reads as l'an. The other kind of quote is plain text.
            while (i < n) {
                if (s[i] == QLatin1Char('\\') && i + 1 < n) {
                    text += s[i + 1];
                    i += 2;
                } else if (s[i] == q) {
                    if (i + 1 < n && s[i + 1] == q) { // doubled quote
                        text += q;
                        i += 2;
                    } else {
                        ++i;
                        closed = true;
                        break;
                    }
                } else {
                    text += s[i++];
                }
            }
            if (!closed)
                throw QualifierError(describe(s, t.pos).toStdString() + ": unclosed quote");
            t.type = Tok::String;
            t.text = text;
        } else if (c == QLatin1Char('%')) {
            int j = i + 1;
            // Length modifiers are skipped and just the letter after them is kept, so "%ld" and
            // "%d" give the same token. An unknown letter passes here and is refused in
            // parseOperand.
            while (j < n && (s[j] == QLatin1Char('l') || s[j] == QLatin1Char('h')))
                ++j;
            if (j >= n)
                throw QualifierError(describe(s, i).toStdString());
            t.type = Tok::Placeholder;
            t.text = s[j];
            i = j + 1;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i + 1 < n && s[i + 1].isDigit()
                                   && (out.empty() || out.back().type == Tok::Op))) {
            // A sign starts a number at the beginning of the text or after a symbol operator: "a =
            // -5" holds the number -5, while in "a -5" the sign matches no branch and is refused.
            int j = i + 1;
            // Takes the whole run of digits and dots; "1.2.3" becomes one token, which
            // parseOperand refuses when the conversion fails.
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            t.type = Tok::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            // Dots belong to the word, so a key path through relationships is a single token.
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.')))
                ++j;
            t.text = s.mid(i, j - i);
            const QString low = t.text.toLower();
            if (low == QLatin1String("and")) t.type = Tok::And;
            else if (low == QLatin1String("or")) t.type = Tok::Or;
            else if (low == QLatin1String("not")) t.type = Tok::Not;
            else if (low == QLatin1String("nil") || low == QLatin1String("null")) t.type = Tok::Nil;
            else if (low == QLatin1String("like")) t.type = Tok::Like;
            else if (low == QLatin1String("caseinsensitivelike")) t.type = Tok::ILike;
            else t.type = Tok::Ident;
            // "a." and "a..b" would leave an empty part in the key path, which no attribute or
            // relationship could answer.
            if (t.type == Tok::Ident && (t.text.endsWith(QLatin1Char('.')) || t.text.contains(QLatin1String(".."))))
                throw QualifierError(describe(s, i).toStdString());
            i = j;
        } else {
            // The first match wins, so the two-character operators must come before their
            // one-character beginnings. With "<" ahead of "<=", the text "a <= 5" would give "<"
            // and then "=", which is no operand.
            static const char* ops[] = {"==", "!=", "<>", "<=", ">=", "=<", "=>", "=", "<", ">"};
            bool found = false;
            for (const char* op : ops) {
                const QLatin1String l(op);
                if (s.mid(i, l.size()) == l) {
                    t.type = Tok::Op;
                    t.text = l;
                    i += int(l.size());
                    found = true;
                    break;
                }
            }
            if (!found)
                throw QualifierError(describe(s, i).toStdString());
        }
        out.push_back(t);
    }
    // End lies just past the last character: the missing parenthesis of "(a = 1" is reported at
    // position 7, one after the six characters.
    out.push_back(Token{Tok::End, QString(), n});
    return out;
}

} // namespace

// Each level of the grammar has a method that calls the next tighter one: parseOr, parseAnd,
// parseNot, parseComparison. An object reads its text once, since at_ and argIndex_ are not reset.
// It is a friend of Qualifier because it fills the private fields of comparison nodes itself.
class QualifierParser {
public:
    QualifierParser(const QString& format, const QVariantList& args) : format_(format), args_(args)
    {
        tokens_ = tokenize(format);
    }

    QualifierPtr parse()
    {
        auto q = parseOr();
        // Tokens left after a complete expression are an error: "a = 1 b = 2" fails at "b" instead
        // of dropping the second comparison.
        if (peek().type != Tok::End)
            fail();
        // Surplus arguments are found here, missing ones already in takeArgument. "a = %@" with
        // two arguments stops with 1 placeholders for 2 arguments.
        if (argIndex_ != args_.size())
            throw QualifierError(QStringLiteral("qualifier \"%1\" has %2 placeholders for %3 arguments")
                                     .arg(format_, QString::number(argIndex_), QString::number(args_.size()))
                                     .toStdString());
        return q;
    }

private:
    QString format_;
    QVariantList args_;
    std::vector<Token> tokens_;
    // Index of the token to be read next; it stops at End.
    size_t at_ = 0;
    // Arguments used so far, which is also the number of placeholders met.
    int argIndex_ = 0;
    // How many parseNot calls are open, compared with kMaxNesting.
    int depth_ = 0;

    const Token& peek() const { return tokens_[at_]; }
    // End is handed out again and again without moving on, so at_ stays within tokens_ when an
    // operand or operator is missing at the end.
    Token next() { return tokens_[at_ < tokens_.size() - 1 ? at_++ : at_]; }
    [[noreturn]] void fail() const { throw QualifierError(describe(format_, peek().pos).toStdString()); }

    QVariant takeArgument()
    {
        if (argIndex_ >= args_.size())
            throw QualifierError(QStringLiteral("qualifier \"%1\" lacks an argument").arg(format_).toStdString());
        return args_[argIndex_++];
    }

    // Each part is a whole parseAnd, so "and" binds tighter: "a = 1 or b = 2 and c = 3" becomes an
    // Or of the first comparison and an And of the other two.
    QualifierPtr parseOr()
    {
        std::vector<QualifierPtr> parts{parseAnd()};
        while (peek().type == Tok::Or) {
            next();
            parts.push_back(parseAnd());
        }
        // A single part is returned as it is, so neither parentheses nor these levels add nodes of
        // their own.
        return parts.size() == 1 ? parts[0] : Qualifier::orOf(parts);
    }

    QualifierPtr parseAnd()
    {
        std::vector<QualifierPtr> parts{parseNot()};
        // The loop gathers a chain into one flat node: "a = 1 and b = 2 and c = 3" gives three
        // children, so a long chain adds no depth to the tree or the recursion.
        while (peek().type == Tok::And) {
            next();
            parts.push_back(parseNot());
        }
        return parts.size() == 1 ? parts[0] : Qualifier::andOf(parts);
    }

    QualifierPtr parseNot()
    {
        // Each "not" and each parenthesis leads back here, so counting at this point bounds the
        // whole recursion. A comparison itself takes one level: 199 parentheses around it pass,
        // 200 do not.
        if (++depth_ > kMaxNesting)
            throw QualifierError(describe(format_, peek().pos).toStdString() + ": nested too deep");
        QualifierPtr q;
        if (peek().type == Tok::Not) {
            next();
            // "not" takes just the next comparison, parenthesis or further "not": "not a = 1 and b
            // = 2" negates the first comparison alone.
            q = Qualifier::notOf(parseNot());
        } else if (peek().type == Tok::LParen) {
            next();
            q = parseOr();
            if (peek().type != Tok::RParen)
                fail();
            next();
        } else {
            q = parseComparison();
        }
        --depth_;
        return q;
    }

    // An operand: a key path (isKey) or a value.
    struct Operand {
        bool isKey = false;
        QString key;
        QVariant value;
    };

    // A bare word is a key and quoted text a value, so a = b compares two keys while a = 'b'
    // compares with a text. Conversion to the attribute's type waits for evaluate, since no entity
    // is known here.
    Operand parseOperand()
    {
        const Token t = next();
        Operand o;
        switch (t.type) {
        case Tok::Ident:
            o.isKey = true;
            o.key = t.text;
            return o;
        case Tok::String:
            o.value = t.text;
            return o;
        case Tok::Number: {
            // Without a dot the text must fit a 64-bit integer: 99999999999999999999 is refused,
            // not turned into a double that has lost digits.
            bool ok = false;
            if (t.text.contains(QLatin1Char('.')))
                o.value = t.text.toDouble(&ok);
            else
                o.value = t.text.toLongLong(&ok);
            if (!ok)
                throw QualifierError(describe(format_, t.pos).toStdString());
            return o;
        }
        case Tok::Nil:
            o.value = foundation::null();
            return o;
        case Tok::Placeholder: {
            // Taken before the letter is looked at, so each placeholder uses up one argument, key
            // paths included.
            const QVariant arg = takeArgument();
            const QChar p = t.text[0];
            if (p == QLatin1Char('K')) {
                // A key path given as an argument must keep to ASCII letters, digits and
                // underscores between the dots: "1a" and "a..b" are refused. Words in the text
                // itself follow tokenize, which takes letters of any script.
                static const QRegularExpression keyRe(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
                if (!keyRe.match(arg.toString()).hasMatch())
                    throw QualifierError("not a key path: " + arg.toString().toStdString());
                o.isKey = true;
                o.key = arg.toString();
            } else if (p == QLatin1Char('d') || p == QLatin1Char('i') || p == QLatin1Char('u')) {
                // An empty argument must stay null: toLongLong would make it 0, and the qualifier
                // would then look for zeros instead of nulls.
                o.value = foundation::isEmptyValue(arg) ? foundation::null() : QVariant(arg.toLongLong());
            } else if (p == QLatin1Char('f')) {
                o.value = foundation::isEmptyValue(arg) ? foundation::null() : QVariant(arg.toDouble());
            } else if (p == QLatin1Char('s')) {
                o.value = foundation::isEmptyValue(arg) ? foundation::null() : QVariant(arg.toString());
            } else if (p == QLatin1Char('@')) {
                // The argument keeps its own type, so a date stays a date until it is converted
                // for the attribute.
                o.value = arg.isValid() ? arg : foundation::null();
            } else {
                throw QualifierError(describe(format_, t.pos).toStdString());
            }
            return o;
        }
        default:
            at_ = at_ > 0 ? at_ - 1 : 0;
            fail();
        }
    }

    // Gives the operator that holds when the two sides change places: 5 < a is a > 5. Equal and
    // NotEqual read the same both ways; the like operators are refused before this is called.
    static Qualifier::Op reversed(Qualifier::Op op)
    {
        switch (op) {
        case Qualifier::Op::Less: return Qualifier::Op::Greater;
        case Qualifier::Op::Greater: return Qualifier::Op::Less;
        case Qualifier::Op::LessOrEqual: return Qualifier::Op::GreaterOrEqual;
        case Qualifier::Op::GreaterOrEqual: return Qualifier::Op::LessOrEqual;
        default: return op;
        }
    }

    // Whatever order the text uses, the node has a key on its left, because evaluate reads the
    // record through keyPath_.
    QualifierPtr parseComparison()
    {
        Operand left = parseOperand();
        const Token opTok = next();
        Qualifier::Op op;
        if (opTok.type == Tok::Like) op = Qualifier::Op::Like;
        else if (opTok.type == Tok::ILike) op = Qualifier::Op::CaseInsensitiveLike;
        else if (opTok.type == Tok::Op) {
            // Both spellings of an operator end in one Op. ">=" and "=>" have no test of their own
            // and fall to the last branch, so a symbol added to the list in tokenize needs a test
            // here or it would read as GreaterOrEqual.
            const QString& o = opTok.text;
            if (o == QLatin1String("=") || o == QLatin1String("==")) op = Qualifier::Op::Equal;
            else if (o == QLatin1String("!=") || o == QLatin1String("<>")) op = Qualifier::Op::NotEqual;
            else if (o == QLatin1String("<")) op = Qualifier::Op::Less;
            else if (o == QLatin1String(">")) op = Qualifier::Op::Greater;
            else if (o == QLatin1String("<=") || o == QLatin1String("=<")) op = Qualifier::Op::LessOrEqual;
            else op = Qualifier::Op::GreaterOrEqual;
        } else {
            at_ = at_ > 0 ? at_ - 1 : 0;
            fail();
        }
        Operand right = parseOperand();
        // A value before a key is turned round: "5 < a" is stored as a > 5. Like cannot be turned,
        // since its pattern has to be the right side.
        if (!left.isKey && right.isKey) {
            if (op == Qualifier::Op::Like || op == Qualifier::Op::CaseInsensitiveLike)
                fail();
            std::swap(left, right);
            op = reversed(op);
        }
        // After the swap this is reached with two values, as in "1 = 1", which would leave nothing
        // to read from a record.
        if (!left.isKey)
            throw QualifierError(describe(format_, opTok.pos).toStdString() + ": no key to compare");
        auto q = std::make_shared<Qualifier>();
        q->kind_ = Qualifier::Kind::Comparison;
        q->keyPath_ = left.key;
        q->op_ = op;
        // A non-empty rightKeyPath_ is what marks a comparison of two keys; value_ then stays
        // unset. Like between keys is refused, so its pattern is a value in each parsed tree.
        if (right.isKey) {
            if (op == Qualifier::Op::Like || op == Qualifier::Op::CaseInsensitiveLike)
                fail();
            q->rightKeyPath_ = right.key;
        } else {
            q->value_ = right.value;
        }
        return q;
    }
};

QualifierPtr Qualifier::parse(const QString& format, const QVariantList& arguments)
{
    // Blank text gets a message of its own, as a position would say little about it.
    if (format.trimmed().isEmpty())
        throw QualifierError("empty qualifier");
    return QualifierParser(format, arguments).parse();
}

// The key path is taken as given, without the checks parse makes, so the caller must pass a
// well-formed one.
QualifierPtr Qualifier::comparison(const QString& keyPath, Op op, const QVariant& value)
{
    auto q = std::make_shared<Qualifier>();
    q->kind_ = Kind::Comparison;
    q->keyPath_ = keyPath;
    q->op_ = op;
    // No value is stored as the null value, so such a comparison reads as "is nil".
    q->value_ = value.isValid() ? value : foundation::null();
    return q;
}

// Null pointers are left out, so a caller can pass optional conditions without testing them first.
// With no child left the node matches every record, because evaluate finds none that fails.
QualifierPtr Qualifier::andOf(const std::vector<QualifierPtr>& qs)
{
    auto q = std::make_shared<Qualifier>();
    q->kind_ = Kind::And;
    for (const auto& c : qs)
        if (c)
            q->children_.push_back(c);
    return q;
}

// Null pointers are left out as in andOf, but the empty result is the opposite: an Or without
// children matches no record.
QualifierPtr Qualifier::orOf(const std::vector<QualifierPtr>& qs)
{
    auto q = std::make_shared<Qualifier>();
    q->kind_ = Kind::Or;
    for (const auto& c : qs)
        if (c)
            q->children_.push_back(c);
    return q;
}

// The child must not be null: evaluate and toString follow children_.front() without a test.
QualifierPtr Qualifier::notOf(const QualifierPtr& child)
{
    auto q = std::make_shared<Qualifier>();
    q->kind_ = Kind::Not;
    q->children_.push_back(child);
    return q;
}

namespace {

bool isNumeric(const QVariant& v)
{
    const auto k = foundation::kindOf(v);
    return k == foundation::ValueKind::Integer || k == foundation::ValueKind::Decimal;
}

// A text counts as a number when the whole of it reads as one after trimming, with a comma taken
// as the decimal point: "12,5" gives 12.5 and "1,234" gives 1.234.
std::optional<double> asNumber(const QVariant& v)
{
    if (isNumeric(v))
        return v.toDouble();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            return d;
    }
    return std::nullopt;
}

std::optional<QDateTime> asDateTime(const QVariant& v)
{
    const auto k = foundation::kindOf(v);
    // A date stands for its midnight, so dates and times share one scale: 2024-03-01 equals
    // 2024-03-01 00:00 and comes before 08:00 that day.
    if (k == foundation::ValueKind::Date)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (k == foundation::ValueKind::DateTime)
        return v.toDateTime();
    if (k == foundation::ValueKind::Text) {
        // coerceToType hands back a text it cannot read, so the type of the result tells whether
        // the conversion worked.
        const QVariant d = coerceToType(v, AttributeType::DateTime);
        if (d.typeId() == QMetaType::QDateTime)
            return d.toDateTime();
    }
    return std::nullopt;
}

// Needs nothing but "<" of the type, so it serves integers, doubles and QDateTime alike.
template <typename T>
int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

std::optional<int> compareValues(const QVariant& a, const QVariant& b)
{
    if (Qualifier::isNullOperand(a) || Qualifier::isNullOperand(b))
        return std::nullopt;
    const auto ka = foundation::kindOf(a);
    const auto kb = foundation::kindOf(b);
    // Integers are compared before the general number case because a double holds 53 bits exactly:
    // 9007199254740993 and 9007199254740992 would come out equal there.
    if (ka == foundation::ValueKind::Integer && kb == foundation::ValueKind::Integer)
        return cmp(a.toLongLong(), b.toLongLong());
    // One number is enough to make this a number comparison: 12.5 equals the text "12,5", while 12
    // against "abc" or a date has no answer. This must stand before the text comparison, where
    // "10" comes before "9".
    if (isNumeric(a) || isNumeric(b)) {
        const auto x = asNumber(a);
        const auto y = asNumber(b);
        if (x && y)
            return cmp(*x, *y);
        return std::nullopt;
    }
    const bool da = ka == foundation::ValueKind::Date || ka == foundation::ValueKind::DateTime;
    const bool db = kb == foundation::ValueKind::Date || kb == foundation::ValueKind::DateTime;
    // Likewise one date pulls a text over to dates; a text that reads as none leaves the pair
    // without an answer.
    if (da || db) {
        const auto x = asDateTime(a);
        const auto y = asDateTime(b);
        if (x && y)
            return cmp(*x, *y);
        return std::nullopt;
    }
    // What is left compares by character code, so capital letters come before small ones: "B" is
    // less than "a".
    const int c = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString Qualifier::escapeLikeText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The backslash is escaped as well; left bare it would take away the meaning of the
        // character after it in the pattern. "50*" becomes "50\*".
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

bool Qualifier::likeMatch(const QString& text, const QString& pattern, bool caseInsensitive)
{
    // Upper case can change the length: "ß" becomes "SS", so it matches "ss" without regard to
    // case, and "?" covers just one of the two letters. The pattern must cover the whole text:
    // "ab" does not match "abc".
    const QString t = caseInsensitive ? text.toUpper() : text;
    const QString p = caseInsensitive ? pattern.toUpper() : pattern;
    // Iterative glob with back-tracking on the last "*"; a backslash makes the next character
    // stand for itself.
    int ti = 0, pi = 0, star = -1, mark = 0;
    while (ti < t.size()) {
        // A backslash at the very end has nothing to escape and is compared as an ordinary
        // character.
        const bool escaped = pi + 1 < p.size() && p[pi] == QLatin1Char('\\');
        if (escaped && p[pi + 1] == t[ti]) {
            ++ti;
            pi += 2;
        } else if (!escaped && pi < p.size()
                   && (p[pi] == QLatin1Char('?') || (p[pi] != QLatin1Char('*') && p[pi] == t[ti]))) {
            ++ti;
            ++pi;
        } else if (!escaped && pi < p.size() && p[pi] == QLatin1Char('*')) {
            // The star first stands for an empty run. star keeps its place in the pattern, mark
            // the place in the text where its run ends.
            star = pi++;
            mark = ti;
        } else if (star >= 0) {
            // On a mismatch the last star takes one character more and the rest is tried again.
            // With "*ab" on "aab", the first "a" fits, the second fails against "b", then the star
            // covers one character and "ab" fits.
            pi = star + 1;
            ti = ++mark;
        } else {
            return false;
        }
    }
    // The text is used up; stars may still stand for nothing, but other pattern left over means no
    // match: "ab?" does not match "ab".
    while (pi < p.size() && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == p.size();
}

namespace {

bool compareOne(const QVariant& left, Qualifier::Op op, const QVariant& right)
{
    using Op = Qualifier::Op;
    const bool rightNull = Qualifier::isNullOperand(right);
    const bool leftNull = Qualifier::isNullOperand(left);
    // Against nil, = and <> ask whether the left side is null; an ordering or a like with nil
    // matches nothing.
    if (rightNull) {
        if (op == Op::Equal)
            return leftNull;
        if (op == Op::NotEqual)
            return !leftNull;
        return false;
    }
    // A null left side matches no real value, not even with <>: a record whose a is null fails "a
    // <> 5", as it would in SQL.
    if (leftNull)
        return false;
    // The pattern is held against the display text of the value, so numbers and dates match by the
    // way they are shown.
    if (op == Op::Like || op == Op::CaseInsensitiveLike)
        return Qualifier::likeMatch(foundation::displayText(left), right.toString(), op == Op::CaseInsensitiveLike);
    const auto c = compareValues(left, right);
    // Values that cannot be compared count as different: <> holds, while =, < and >= all fail.
    if (!c)
        return op == Op::NotEqual;
    switch (op) {
    case Op::Equal: return *c == 0;
    case Op::NotEqual: return *c != 0;
    case Op::Less: return *c < 0;
    case Op::Greater: return *c > 0;
    case Op::LessOrEqual: return *c <= 0;
    case Op::GreaterOrEqual: return *c >= 0;
    default: return false;
    }
}

} // namespace

QVariant Qualifier::literalFor(const QVariant& value, const Attribute& attribute, const QString& keyPath)
{
    if (isNullOperand(value))
        return value;
    // The strict conversion is used so that a literal is never bent to fit: for an integer
    // attribute "12" becomes 12, but 12.5 throws instead of being rounded.
    const auto v = exactValueOfType(value, attribute.type);
    if (!v)
        throw QualifierError(QStringLiteral("qualifier: %1 is no value of %2 (%3)")
                                 .arg(foundation::displayText(value), keyPath, attributeTypeName(attribute.type))
                                 .toStdString());
    return *v;
}

namespace {

// The attribute a key path ends on, seen from the record's entity; none for a key set only in memory.
const Attribute* attributeAt(const Record& record, const QString& path)
{
    const Entity* e = &record.entity();
    if (!path.contains(QLatin1Char('.')))
        return e->attribute(path);
    // A dotted path crosses to other entities, and their definitions are found through the
    // context's model; a record without a context gives no attribute, and its literal is compared
    // unconverted.
    const EditingContext* context = record.editingContext();
    if (!context)
        return nullptr;
    const QStringList parts = path.split(QLatin1Char('.'));
    // Follows each part but the last as a relationship to its destination entity; the last one
    // names the attribute there.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const Relationship* r = e->relationship(parts[i]);
        if (!r || !(e = context->model().entity(r->destination)))
            return nullptr;
    }
    return e->attribute(parts.last());
}

} // namespace

int Qualifier::attributeIndexIn(const Entity& e) const
{
    // The entity's address alone is not enough: the name at the remembered position is compared
    // too, with the size tested before the access. A remembered -1 is kept as long as the entity
    // stays the same.
    const bool known = &e == indexEntity_ && (index_ < 0 || (size_t(index_) < e.attributes.size() && e.attributes[size_t(index_)].name == keyPath_));
    if (!known) {
        indexEntity_ = &e;
        index_ = e.attributeIndex(keyPath_);
    }
    return index_;
}

bool Qualifier::evaluate(const Record& record) const
{
    switch (kind_) {
    case Kind::And:
        // Children are tested in order up to the first that fails, so a literal that does not fit
        // its attribute throws only if evaluation gets that far.
        for (const auto& c : children_)
            if (!c->evaluate(record))
                return false;
        return true;
    case Kind::Or:
        for (const auto& c : children_)
            if (c->evaluate(record))
                return true;
        return false;
    case Kind::Not:
        return !children_.front()->evaluate(record);
    case Kind::Comparison:
        break;
    }
    // A plain attribute is read in place, its literal converted once.
    if (!comparesKeys() && op_ != Op::Like && op_ != Op::CaseInsensitiveLike)
        if (const int i = attributeIndexIn(record.entity()); i >= 0) {
            const Attribute* a = &record.entity().attributes[size_t(i)];
            // Pointer and type are noted after literalFor has returned; if it throws, the cache
            // still describes the old literal and the next record throws again.
            if (a != literalAttribute_ || a->type != literalType_) {
                literal_ = literalFor(value_, *a, keyPath_);
                literalAttribute_ = a;
                literalType_ = a->type;
            }
            return compareOne(record.attributeValue(i), op_, literal_);
        }
    const QVariant left = record.valueForKeyPath(keyPath_);
    // A like pattern stays unconverted: "12*" is no integer, so converting it for an integer
    // attribute would refuse the qualifier.
    QVariant right = value_;
    if (comparesKeys()) {
        right = record.valueForKeyPath(rightKeyPath_);
    } else if (op_ != Op::Like && op_ != Op::CaseInsensitiveLike) {
        // The literal as the database compares it: of the attribute's type, or refused.
        if (const Attribute* a = attributeAt(record, keyPath_))
            right = literalFor(value_, *a, keyPath_);
    }
    // compareOne answers true for null = null, which is right for a nil literal but not between
    // two keys, hence the test before it.
    auto test = [&](const QVariant& l) {
        // Two keys compare as SQL does: a null on either side makes no match.
        if (comparesKeys() && (isNullOperand(l) || isNullOperand(right)))
            return false;
        return compareOne(l, op_, right);
    };
    // Through a to-many relationship: some related record matches.
    if (left.typeId() == QMetaType::QVariantList) {
        // One match is enough, so related values 5 and 7 satisfy both "= 5" and "<> 5". An empty
        // list matches nothing, "= nil" included.
        for (const auto& v : left.toList())
            if (test(v))
                return true;
        return false;
    }
    return test(left);
}

QString Qualifier::toString() const
{
    switch (kind_) {
    case Kind::And:
    case Kind::Or: {
        QStringList parts;
        for (const auto& c : children_) {
            // Nested And and Or nodes get parentheses, so the text shows the grouping of the tree
            // whatever the precedence; Not writes its own.
            const bool paren = c->kind() == Kind::And || c->kind() == Kind::Or;
            parts << (paren ? QStringLiteral("(%1)").arg(c->toString()) : c->toString());
        }
        return parts.join(kind_ == Kind::And ? QStringLiteral(" and ") : QStringLiteral(" or "));
    }
    case Kind::Not:
        return QStringLiteral("not (%1)").arg(children_.front()->toString());
    case Kind::Comparison:
        break;
    }
    // Indexed by the value of op_, so the order must be that of Qualifier::Op; a new operator
    // needs its name at the same place.
    static const char* names[] = {"=", "<>", "<", ">", "<=", ">=", "like", "caseInsensitiveLike"};
    QString right;
    if (comparesKeys())
        right = rightKeyPath_;
    else if (isNullOperand(value_))
        right = QStringLiteral("nil");
    else if (isNumeric(value_))
        right = value_.toString();
    else
        right = QStringLiteral("'%1'").arg(foundation::displayText(value_).replace(QLatin1Char('\''), QLatin1String("''")));
    return QStringLiteral("%1 %2 %3").arg(keyPath_, QLatin1String(names[int(op_)]), right);
}

} // namespace orm
