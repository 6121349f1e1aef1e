#pragma once
// Qualifiers: a format text ("fannKey = %@ and toVrelFormationAnnee.fannDebut >= %@") parsed into a
// tree. One tree, two uses: SQL with bound values (SqlBuilder) and evaluation on records in memory.
#include "access/Model.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace orm {

class Record;
struct Attribute;

class QualifierError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Qualifier;
using QualifierPtr = std::shared_ptr<const Qualifier>;

class Qualifier {
public:
    enum class Kind { And, Or, Not, Comparison };
    enum class Op { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual, Like, CaseInsensitiveLike };

    // Placeholders: %@ (a value of any kind, also the null value), %d %i %ld (integers),
    // %f (numbers), %s (texts), %K (a key path). Throws QualifierError when the text does not
    // parse or the arguments do not match its placeholders.
    static QualifierPtr parse(const QString& format, const QVariantList& arguments = {});
    static QualifierPtr comparison(const QString& keyPath, Op op, const QVariant& value);
    static QualifierPtr andOf(const std::vector<QualifierPtr>& qualifiers);
    static QualifierPtr orOf(const std::vector<QualifierPtr>& qualifiers);
    static QualifierPtr notOf(const QualifierPtr& qualifier);

    Kind kind() const { return kind_; }
    const std::vector<QualifierPtr>& children() const { return children_; }
    const QString& keyPath() const { return keyPath_; }
    Op op() const { return op_; }
    const QVariant& value() const { return value_; }
    bool comparesKeys() const { return !rightKeyPath_.isEmpty(); }
    const QString& rightKeyPath() const { return rightKeyPath_; }

    // A literal is compared as one of the attribute's type; throws QualifierError for one that
    // is not (the database would compare it by rules of its own).
    bool evaluate(const Record& record) const;
    QString toString() const;

    // True when the value stands for the database's null (no value, null, or an empty text).
    // A typed text made to stand for itself inside a like pattern ("*" and "?" lose their meaning).
    static QString escapeLikeText(const QString& text);
    static bool isNullOperand(const QVariant& v);
    // The literal converted to the attribute's type; throws QualifierError when it cannot be.
    static QVariant literalFor(const QVariant& value, const Attribute& attribute, const QString& keyPath);
    // "*" any run, "?" one character, "\\" before a character makes it stand for itself; anything
    // else stands for itself.
    static bool likeMatch(const QString& text, const QString& pattern, bool caseInsensitive);

private:
    // The attribute of the key path in that entity, -1 when it names none; remembered per entity.
    int attributeIndexIn(const Entity& e) const;

    Kind kind_ = Kind::Comparison;
    std::vector<QualifierPtr> children_;
    QString keyPath_;
    Op op_ = Op::Equal;
    QVariant value_;
    QString rightKeyPath_;
    // The literal as last converted for an attribute: a display group filters thousands of
    // records of one entity with the same qualifier.
    mutable const Entity* indexEntity_ = nullptr;
    mutable int index_ = -1;
    mutable const Attribute* literalAttribute_ = nullptr;
    mutable AttributeType literalType_ = AttributeType::Text;
    mutable QVariant literal_;

    friend class QualifierParser;
};

// Compares two values the way the database does: numbers as numbers, texts as texts, a number
// against a text that reads as a number as numbers. Answers <0, 0, >0; std::nullopt when either
// side is null or they cannot be compared.
std::optional<int> compareValues(const QVariant& a, const QVariant& b);

} // namespace orm
