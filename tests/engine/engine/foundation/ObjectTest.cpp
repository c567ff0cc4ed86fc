#include "engine/engine/foundation/Object.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/LogTestSupport.h"
#include "engine/engine/foundation/Name.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/foundation/TagComponentShared.h"
#include "engine/engine/foundation/TagComponentWeak.h"
#include "engine/engine/foundation/error.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/ThreadId.h"
#include "support/ErrorOf.h"

namespace Fake {
struct Profile {};
template <class T>
struct HighscoreList {};
struct Target : Engine::Object {};

// Records its destruction under its label.
struct Logged : Engine::IComponent {
    Logged(Engine::Object& owner, std::vector<std::string>& log, std::string label)
        : IComponent(owner), log(&log), label(std::move(label))
    {
    }
    ~Logged() override { log->push_back(label); }
    std::unique_ptr<Engine::IComponent> Clone(Engine::Object& newOwner) const override
    {
        return std::make_unique<Logged>(newOwner, *log, label + " clone");
    }
    std::vector<std::string>* log;
    std::string label;
};
struct LoggedA : Logged {
    using Logged::Logged;
};
struct LoggedB : Logged {
    using Logged::Logged;
};
struct LoggedC : Logged {
    using Logged::Logged;
};
// Inherits Clone, so its clone is a plain Logged.
struct LoggedWithoutClone : Logged {
    using Logged::Logged;
};
} // namespace Fake

template <>
struct Engine::ReadableTypeName<Fake::Profile> {
    static std::wstring Get() { return L"class Fake::Profile"; }
};
template <class T>
struct Engine::ReadableTypeName<Fake::HighscoreList<T>> {
    static std::wstring Get()
    {
        return Engine::ComposeReadableTemplateName(L"class Fake::HighscoreList", ReadableTypeName<T>::Get());
    }
};
template <>
struct Engine::ReadableTypeName<Fake::LoggedA> {
    static std::wstring Get() { return L"class Fake::LoggedA"; }
};
template <>
struct Engine::ReadableTypeName<Fake::LoggedB> {
    static std::wstring Get() { return L"class Fake::LoggedB"; }
};
template <>
struct Engine::ReadableTypeName<Fake::LoggedC> {
    static std::wstring Get() { return L"class Fake::LoggedC"; }
};
template <>
struct Engine::ReadableTypeName<Fake::LoggedWithoutClone> {
    static std::wstring Get() { return L"class Fake::LoggedWithoutClone"; }
};
template <>
struct Engine::ReadableTypeName<Fake::Target> {
    static std::wstring Get() { return L"class Fake::Target"; }
};
template <>
struct Engine::ReadableTypeName<Engine::Object> {
    static std::wstring Get() { return L"class Engine::Object"; }
};

namespace {

using ProfileTag = Engine::TagComponentShared<Fake::Profile>;
using SelfPointer = Engine::SharedThisPtrComponent<Fake::Target>;

using TestSupport::ErrorOf;

class RenameListener : public SigSlot::has_slots {
public:
    enum class Answer { Accept, WriteOldBack, WriteOther };

    explicit RenameListener(Answer answer = Answer::Accept) : m_answer(answer) {}

    int OnRenamed(Engine::Object& owner, const std::wstring& oldName, std::wstring& stored)
    {
        calls.push_back({&owner, oldName, stored});
        if (m_answer == Answer::WriteOldBack)
            stored = oldName;
        else if (m_answer == Answer::WriteOther)
            stored = L"other";
        return 0;
    }

    struct Call {
        Engine::Object* owner;
        std::wstring oldName;
        std::wstring newName;
    };
    std::vector<Call> calls;

private:
    Answer m_answer;
};

TEST(ObjectIds, FirstObjectOfAProcessHasIdZero)
{
    // A fresh process: the test binary runs again with only this test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Engine::Object first;
            Engine::Object second;
            std::exit(first.GetID() == 0 && second.GetID() == 1 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(ObjectIds, EveryConstructionTakesTheNextIdAndAssignmentKeepsIt)
{
    Engine::Object first;
    Engine::NamedObject named(L"n");
    Engine::Object copy(first);
    Engine::Object moved(std::move(named));
    EXPECT_EQ(named.GetID(), first.GetID() + 1);
    EXPECT_EQ(copy.GetID(), first.GetID() + 2);
    EXPECT_EQ(moved.GetID(), first.GetID() + 3);

    copy = moved;
    moved = std::move(first);
    EXPECT_EQ(copy.GetID(), first.GetID() + 2);
    EXPECT_EQ(moved.GetID(), first.GetID() + 3);
}

TEST(ObjectIds, ObjectsMadeOnSeveralThreadsGetDistinctIds)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    std::vector<std::vector<std::int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (auto& list : ids)
        threads.emplace_back([&list] {
            for (int i = 0; i < kPerThread; ++i)
                list.push_back(Engine::Object().GetID());
        });
    for (auto& thread : threads)
        thread.join();

    std::set<std::int32_t> distinct;
    for (const auto& list : ids)
        distinct.insert(list.begin(), list.end());
    EXPECT_EQ(distinct.size(), std::size_t{kThreads * kPerThread});
}

TEST(ObjectComponents, MissingAndSecondComponentsThrowWithTheReadableTypeName)
{
    Engine::Object unnamed;
    Engine::Object named(L"first");
    struct {
        const wchar_t* expected;
        std::function<void()> action;
    } cases[] = {
        {LR"(Component "class Engine::Name" not found!)", [&] { unnamed.GetComponent<Engine::Name>(); }},
        {LR"(Component "class Engine::Name" not found!)", [&] { unnamed.GetName(); }},
        {LR"(Component "class Engine::Name" not found!)", [&] { unnamed.SetName(L"x"); }},
        {LR"(Component "class Engine::Name" already exists!)",
         [&] { named.AddComponent(std::make_unique<Engine::Name>(L"second", named)); }},
        {LR"(Component "class Engine::TagComponentShared<class Fake::Profile>" not found!)",
         [&] { unnamed.GetComponent<ProfileTag>(); }},
        {LR"(Component "class Engine::TagComponentShared<class Fake::HighscoreList<class Fake::Profile> >" not found!)",
         [&] { unnamed.GetComponent<Engine::TagComponentShared<Fake::HighscoreList<Fake::Profile>>>(); }},
        {LR"(Component "class Engine::SharedThisPtrComponent<class Fake::Target>" not found!)",
         [&] { unnamed.GetComponent<SelfPointer>(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
        EXPECT_EQ(ErrorOf(c.action), c.expected);
    }
    EXPECT_FALSE(unnamed.HasComponent<Engine::Name>());
    EXPECT_EQ(named.GetName(), L"first");
}

TEST(Name, ListenersSeeOldAndStoredNameAndMayReplaceIt)
{
    using Answer = RenameListener::Answer;
    struct {
        const char* name;
        Answer answer;
        bool result;
        const wchar_t* stored;
    } cases[] = {
        {"accept", Answer::Accept, true, L"new"},
        {"refuse by writing the old name back", Answer::WriteOldBack, false, L"old"},
        {"write another name", Answer::WriteOther, false, L"other"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::NamedObject object(L"old");
        RenameListener listener(c.answer);
        RenameListener later;
        object.GetNameComponent()->SignalRename.connect(&listener, &RenameListener::OnRenamed);
        object.GetNameComponent()->SignalRename.connect(&later, &RenameListener::OnRenamed);

        EXPECT_EQ(object.SetName(L"new"), c.result);
        EXPECT_EQ(object.GetName(), c.stored);
        ASSERT_EQ(listener.calls.size(), 1u);
        EXPECT_EQ(listener.calls[0].owner, &object);
        EXPECT_EQ(listener.calls[0].oldName, L"old");
        EXPECT_EQ(listener.calls[0].newName, L"new");
        ASSERT_EQ(later.calls.size(), 1u);
        EXPECT_EQ(later.calls[0].newName, c.stored);
    }
}

TEST(Name, SettingTheCurrentNameEmitsNothing)
{
    Engine::NamedObject object(L"same");
    RenameListener listener(RenameListener::Answer::WriteOther);
    object.GetNameComponent()->SignalRename.connect(&listener, &RenameListener::OnRenamed);

    EXPECT_TRUE(object.SetName(L"same"));
    EXPECT_TRUE(object.GetNameComponent()->SetName(object.GetName()));
    EXPECT_TRUE(listener.calls.empty());
}

TEST(Name, ARenameWritesADebugLineWhenTheNameCategoryIsOnForTheConsole)
{
    using Answer = RenameListener::Answer;
    const std::wstring head = L"          T:5     00:00.000 DBG 3  Engine::Name::SetName ";
    struct {
        const char* what;
        std::int32_t debugLevel;
        bool nameConsole;
        bool globalConsole;
        Answer answer;
        const wchar_t* newName;
        std::optional<std::wstring> line;
    } cases[] = {
        {"renamed", Engine::LogLevel::L3, true, true, Answer::Accept, L"new", head + L"old renamed to new\n"},
        {"the stored name as the listeners left it", Engine::LogLevel::L4, true, true, Answer::WriteOldBack, L"new",
         head + L"old renamed to old\n"},
        {"also when the name stays", Engine::LogLevel::L3, true, true, Answer::Accept, L"old",
         head + L"old renamed to old\n"},
        {"debug level below L3", Engine::LogLevel::L2, true, true, Answer::Accept, L"new", std::nullopt},
        {"NAME off for the console", Engine::LogLevel::L3, false, true, Answer::Accept, L"new", std::nullopt},
        {"NAME listed on beats the global switch", Engine::LogLevel::L3, true, false, Answer::Accept, L"new",
         head + L"old renamed to new\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogTest::SettingsGuard guard({L"NAME"});
        Engine::Log::ReportingLevel(Engine::LogSeverity::DBG) = c.debugLevel;
        // The output switches play no part: the line goes to the main log anyway.
        Engine::Log::SetOutputCategory(L"", false);
        Engine::Log::SetOutputCategory(L"NAME", false);
        Engine::Log::SetConsoleCategory(L"", c.globalConsole);
        Engine::Log::SetConsoleCategory(L"NAME", c.nameConsole);
        Platform::FakeClock clock;
        Platform::FakeThreadId thread(5);
        Engine::NamedObject object(L"old");
        RenameListener listener(c.answer);
        object.GetNameComponent()->SignalRename.connect(&listener, &RenameListener::OnRenamed);

        Engine::LogCapture capture;
        object.SetName(c.newName);
        if (c.line) {
            ASSERT_EQ(capture.Lines().size(), 1u);
            EXPECT_EQ(capture.Lines()[0], *c.line);
        } else {
            EXPECT_TRUE(capture.Lines().empty());
        }
    }
}

TEST(NamedObject, WithoutAGivenNameItIsNamedAfterItsId)
{
    Engine::NamedObject unnamed;
    EXPECT_EQ(unnamed.GetName(), std::to_wstring(unnamed.GetID()));

    Engine::Object plain;
    EXPECT_FALSE(plain.HasComponent<Engine::Name>());
    plain.EnsureName();
    EXPECT_EQ(plain.GetName(), std::to_wstring(plain.GetID()));

    Engine::NamedObject named(L"kept");
    named.EnsureName();
    EXPECT_EQ(named.GetName(), L"kept");
}

TEST(ObjectCopy, ClonesEveryComponentForTheCopy)
{
    auto original = std::make_shared<Fake::Target>();
    original->AddComponent(std::make_unique<Engine::Name>(L"item", *original));
    auto profile = std::make_shared<Fake::Profile>();
    original->AddComponent(std::make_unique<ProfileTag>(*original, profile));
    original->AddComponent(std::make_unique<SelfPointer>(original, *original));
    RenameListener registry;
    original->GetNameComponent()->SignalRename.connect(&registry, &RenameListener::OnRenamed);

    const std::unique_ptr<Engine::Object> copy = original->Clone();

    EXPECT_NE(copy->GetID(), original->GetID());
    EXPECT_EQ(copy->GetName(), L"item");
    EXPECT_EQ(&copy->GetNameComponent()->GetOwner(), copy.get());
    EXPECT_EQ(copy->GetComponent<ProfileTag>()->GetTag(), profile);
    EXPECT_EQ(&copy->GetComponent<ProfileTag>()->GetOwner(), copy.get());
    EXPECT_EQ(original->GetComponent<SelfPointer>()->Lock(), original);
    EXPECT_EQ(copy->GetComponent<SelfPointer>()->Lock(), nullptr);

    EXPECT_TRUE(copy->SetName(L"renamed copy"));
    EXPECT_TRUE(registry.calls.empty());
}

TEST(ObjectCopy, SelfPointerToAnotherObjectStaysEmpty)
{
    auto self = std::make_shared<Fake::Target>();
    auto other = std::make_shared<Fake::Target>();
    self->AddComponent(std::make_unique<SelfPointer>(other, *self));
    EXPECT_EQ(self->GetComponent<SelfPointer>()->Lock(), nullptr);
}

TEST(ObjectCopy, CopyAssignmentReplacesTheComponentsAndSelfAssignmentKeepsThem)
{
    Engine::Object source(L"source");
    Engine::Object target;
    target.AddComponent(std::make_unique<ProfileTag>(target, nullptr));

    target = source;
    EXPECT_EQ(target.GetName(), L"source");
    EXPECT_EQ(&target.GetNameComponent()->GetOwner(), &target);
    EXPECT_FALSE(target.HasComponent<ProfileTag>());

    RenameListener listener;
    target.GetNameComponent()->SignalRename.connect(&listener, &RenameListener::OnRenamed);
    Engine::Object& alias = target;
    target = alias;
    target.SetName(L"renamed");
    EXPECT_EQ(listener.calls.size(), 1u);
}

TEST(ObjectComponents, LookupOfAnEntryOfAnotherTypeGivesNull)
{
    std::vector<std::string> log;
    Engine::Object original;
    original.AddComponent(std::make_unique<Fake::LoggedWithoutClone>(original, log, "tag"));

    const Engine::Object copy(original);

    EXPECT_NE(original.GetComponent<Fake::LoggedWithoutClone>(), nullptr);
    EXPECT_TRUE(copy.HasComponent<Fake::LoggedWithoutClone>());
    EXPECT_EQ(copy.GetComponent<Fake::LoggedWithoutClone>(), nullptr);
}

TEST(ObjectComponents, ComponentsAreReleasedInKeyOrder)
{
    const bool aFirst = std::type_index(typeid(Fake::LoggedA)) < std::type_index(typeid(Fake::LoggedB));
    const std::vector<std::string> keyOrder = aFirst ? std::vector<std::string>{"A", "B"} : std::vector<std::string>{"B", "A"};
    enum class Release { Destroy, CopyAssign, MoveAssign };
    struct {
        const char* name;
        Release release;
    } cases[] = {{"destruction", Release::Destroy}, {"copy assignment", Release::CopyAssign}, {"move assignment", Release::MoveAssign}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        auto object = std::make_unique<Engine::Object>();
        // Added against key order, so insertion order cannot pass for key order.
        const auto addA = [&] { object->AddComponent(std::make_unique<Fake::LoggedA>(*object, log, "A")); };
        const auto addB = [&] { object->AddComponent(std::make_unique<Fake::LoggedB>(*object, log, "B")); };
        aFirst ? (addB(), addA()) : (addA(), addB());

        Engine::Object other(L"other");
        switch (c.release) {
        case Release::Destroy: object.reset(); break;
        case Release::CopyAssign: *object = other; break;
        case Release::MoveAssign: *object = std::move(other); break;
        }
        EXPECT_EQ(log, keyOrder);
    }
}

TEST(ObjectComponents, ThreeComponentsAddedInAnyOrderAreFoundClonedAndReleasedInKeyOrder)
{
    struct Kind {
        std::string label;
        std::type_index key;
        std::function<void(Engine::Object&, std::vector<std::string>&)> add;
    };
    std::vector<Kind> kinds = {
        {"A", typeid(Fake::LoggedA),
         [](Engine::Object& o, auto& log) { o.AddComponent(std::make_unique<Fake::LoggedA>(o, log, "A")); }},
        {"B", typeid(Fake::LoggedB),
         [](Engine::Object& o, auto& log) { o.AddComponent(std::make_unique<Fake::LoggedB>(o, log, "B")); }},
        {"C", typeid(Fake::LoggedC),
         [](Engine::Object& o, auto& log) { o.AddComponent(std::make_unique<Fake::LoggedC>(o, log, "C")); }},
    };
    std::vector<std::string> keyOrder;
    {
        std::vector<Kind> sorted = kinds;
        std::sort(sorted.begin(), sorted.end(), [](const Kind& a, const Kind& b) { return a.key < b.key; });
        for (const Kind& kind : sorted)
            keyOrder.push_back(kind.label);
    }
    std::vector<std::size_t> order = {0, 1, 2};
    do {
        std::string added;
        for (const std::size_t i : order)
            added += kinds[i].label;
        SCOPED_TRACE("added " + added);
        std::vector<std::string> log;
        {
            Engine::Object object;
            for (const std::size_t i : order)
                kinds[i].add(object, log);
            EXPECT_EQ(object.GetComponent<Fake::LoggedA>()->label, "A");
            EXPECT_EQ(object.GetComponent<Fake::LoggedB>()->label, "B");
            EXPECT_EQ(object.GetComponent<Fake::LoggedC>()->label, "C");
            EXPECT_FALSE(object.HasComponent<Engine::Name>());
            EXPECT_EQ(ErrorOf([&] { kinds[order[1]].add(object, log); }),
                      L"Component \"class Fake::Logged" + std::wstring(1, wchar_t(kinds[order[1]].label[0])) +
                          L"\" already exists!");
            log.clear();
            const Engine::Object copy(object);
            // The fakes clone into plain Logged components, under their own keys.
            EXPECT_TRUE(copy.HasComponent<Fake::LoggedA>() && copy.HasComponent<Fake::LoggedB>() &&
                        copy.HasComponent<Fake::LoggedC>());
        }
        std::vector<std::string> expected;
        for (const std::string& label : keyOrder)
            expected.push_back(label + " clone");
        expected.insert(expected.end(), keyOrder.begin(), keyOrder.end());
        EXPECT_EQ(log, expected) << "the copy goes first, each object's components in key order";
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ObjectMove, MovedComponentsNameTheDestinationAsOwner)
{
    Engine::Object source(L"moving");
    source.AddComponent(std::make_unique<ProfileTag>(source, std::make_shared<Fake::Profile>()));
    Engine::Object target(L"replaced");

    target = std::move(source);

    EXPECT_FALSE(source.HasComponent<Engine::Name>());
    EXPECT_FALSE(source.HasComponent<ProfileTag>());
    EXPECT_EQ(target.GetName(), L"moving");
    EXPECT_EQ(&target.GetNameComponent()->GetOwner(), &target);
    EXPECT_EQ(&target.GetComponent<ProfileTag>()->GetOwner(), &target);

    Engine::Object constructed(std::move(target));
    EXPECT_EQ(&constructed.GetNameComponent()->GetOwner(), &constructed);
    EXPECT_FALSE(target.HasComponent<Engine::Name>());
}

} // namespace

// A button owns its item through a shared tag and the item finds its button through a weak one:
// once nothing else holds them both go, and a clone of the item finds the same button.
TEST(TagComponentWeak, TheWayBackOwnsNothing)
{
    auto button = std::make_shared<Fake::Target>();
    auto item = std::make_shared<Engine::Object>();
    button->AddComponent(std::make_unique<Engine::TagComponentShared<Engine::Object>>(*button, item));
    item->AddComponent(std::make_unique<Engine::TagComponentWeak<Fake::Target>>(*item, button));
    const std::unique_ptr<Engine::Object> copy(item->Clone());
    EXPECT_EQ(copy->GetComponent<Engine::TagComponentWeak<Fake::Target>>()->GetTag(), button);

    const std::weak_ptr<Engine::Object> itemGone = item;
    item.reset();
    EXPECT_FALSE(itemGone.expired()) << "the button holds its item";
    const std::weak_ptr<Fake::Target> buttonGone = button;
    button.reset();
    EXPECT_TRUE(buttonGone.expired());
    EXPECT_TRUE(itemGone.expired());
    EXPECT_EQ(copy->GetComponent<Engine::TagComponentWeak<Fake::Target>>()->GetTag(), nullptr);
}
