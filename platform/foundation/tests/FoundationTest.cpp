/*
 * Checks the order in which the notification center delivers and how it filters by sender, what
 * happens when an observer is removed during a post, and how the value helpers tell an unset
 * QVariant, the null value, an empty string and zero apart.
 */
#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

#include <gtest/gtest.h>

using foundation::NotificationCenter;

TEST(NotificationCenter, DeliversInRegistrationOrderAndFiltersBySender)
{
    NotificationCenter c;
    QStringList calls;
    int a = 0, b = 0, sender = 0, other = 0;
    // A null sender accepts posts from both senders, while &sender restricts b to its own. The
    // first post therefore gives only "a:7", the second "a:8" and then "b".
    c.addObserver(&a, "selectionDidChange", nullptr, [&](const auto& n) { calls << "a:" + n.userInfo.value("Key").toString(); });
    c.addObserver(&b, "selectionDidChange", &sender, [&](const auto&) { calls << "b"; });
    c.addObserver(&b, "other", nullptr, [&](const auto&) { calls << "x"; });
    c.post("selectionDidChange", &other, {{"Key", 7}});
    c.post("selectionDidChange", &sender, {{"Key", 8}});
    EXPECT_EQ(calls, (QStringList{"a:7", "a:8", "b"}));
}

TEST(NotificationCenter, ObserverRemovedDuringDeliveryIsNotCalledAgain)
{
    NotificationCenter c;
    int a = 0, b = 0, calls = 0;
    // Here a runs first and removes b before b's turn comes. The second post repeats that removal
    // with b already gone, which must do no harm.
    c.addObserver(&a, "n", nullptr, [&](const auto&) { c.removeObserver(&b); ++calls; });
    c.addObserver(&b, "n", nullptr, [&](const auto&) { ++calls; });
    c.post("n");
    c.post("n");
    EXPECT_EQ(calls, 2); // a twice, b never
}

TEST(Value, NullIsDistinctFromNoValue)
{
    EXPECT_TRUE(foundation::isNullValue(foundation::null()));
    EXPECT_FALSE(foundation::isNullValue(QVariant()));
    EXPECT_EQ(foundation::kindOf(QVariant()), foundation::ValueKind::None);
    EXPECT_EQ(foundation::kindOf(foundation::null()), foundation::ValueKind::Null);
    EXPECT_TRUE(foundation::isEmptyValue(QString()));
    EXPECT_FALSE(foundation::isEmptyValue(0));
}
