// TComponent: ownership, early destruction and unique names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Classes.h"

namespace {

// Records the order in which components are destroyed.
class Logged : public TComponent {
public:
    Logged(TComponent* owner, std::vector<std::string>& log, std::string id)
        : TComponent(owner), FLog(log), FId(std::move(id)) {}
    ~Logged() override { FLog.push_back(FId); }

private:
    std::vector<std::string>& FLog;
    std::string FId;
};

}  // namespace

TEST(Component, OwnerFreesWhatItStillOwnsOnce) {
    std::vector<std::string> log;
    auto* owner = new Logged(nullptr, log, "owner");
    auto* a = new Logged(owner, log, "a");
    new Logged(a, log, "a.child");
    auto* b = new Logged(owner, log, "b");
    new Logged(owner, log, "c");
    EXPECT_EQ(owner->ComponentCount(), 3);
    delete b;   // freed first: leaves the owner's list
    EXPECT_EQ(owner->ComponentCount(), 2);
    auto* moved = new Logged(nullptr, log, "moved");
    owner->InsertComponent(moved);
    owner->RemoveComponent(moved);   // given up again: the owner must not free it
    EXPECT_EQ(moved->Owner(), nullptr);
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"b", "owner", "c", "a", "a.child"}));
    delete moved;
}

TEST(Component, NamesAreUniqueAmongTheOwnersComponentsIgnoringCase) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Image1");
    EXPECT_THROW(b->SetName("IMAGE1"), EComponentError);
    EXPECT_EQ(b->Name(), "");
    b->SetName("Image2");
    a->SetName("image1");   // its own name in another case is no clash
    EXPECT_EQ(owner.FindComponent("IMAGE2"), b);
    EXPECT_EQ(owner.FindComponent(""), nullptr);
    a->SetName("");
    b->SetName("");         // any number of unnamed components
    EXPECT_EQ(owner.FindComponent("image1"), nullptr);

    TComponent loose;       // without an owner every name is free
    loose.SetName("Image2");
    loose.SetLoading(true);
    EXPECT_TRUE(loose.ComponentState() & csLoading);
    loose.Loaded();
    EXPECT_FALSE(loose.ComponentState() & csLoading);
}

namespace {

bool contains(const std::vector<std::string>& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Records its life into a shared log: init, shutdown, destruction, notifications.
class TProbe : public TComponent {
public:
    TProbe(TComponent* AOwner, std::vector<std::string>* log, std::string label)
        : TComponent(AOwner), Log(log), Label(std::move(label)) {}
    ~TProbe() override { Log->push_back("~" + Label); }
    std::string ClassName() const override { return "TProbe"; }

    // Called from init and shutdown; a further class overrides it.
    virtual std::string Kind() const { return "probe"; }

    std::vector<std::string>* Log;
    std::string Label;

protected:
    void init() override { Log->push_back("init " + Label + " " + Kind()); }
    void shutdown() override {
        Log->push_back(std::string("shutdown ") + Label + " " + Kind() +
                       ((ComponentState() & csDestroying) ? " destroying" : ""));
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        auto* p = dynamic_cast<TProbe*>(AComponent);
        Log->push_back(Label + " sees " + (Operation == opInsert ? "+" : "-") + (p ? p->Label : AComponent->Name()));
    }
};

class TSpecialProbe : public TProbe {
public:
    using TProbe::TProbe;
    std::string Kind() const override { return "special"; }
};

class TFailingProbe : public TProbe {
public:
    using TProbe::TProbe;

protected:
    void init() override { throw Exception("init failed"); }
};

}  // namespace

TEST(Component, OwnerFreesWhatItStillOwnsLastFirstAndAnEarlyFreeLeavesTheList) {
    std::vector<std::string> log;
    auto* owner = TComponent::Create<TProbe>(nullptr, &log, "owner");
    auto* a = TComponent::Create<TProbe>(owner, &log, "a");
    auto* b = TComponent::Create<TProbe>(owner, &log, "b");
    TComponent::Create<TProbe>(owner, &log, "c");
    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(a->Owner(), owner);

    TComponent::Free(b);
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->Components(0), a);
    log.clear();

    TComponent::Free(owner);
    // The owner shuts down and is destroyed first, then its components go, the last added
    // first (the others hear of each); each shuts down whole, marked as being destroyed.
    const std::vector<std::string> expected = {
        "shutdown owner probe destroying", "~owner",
        "a sees -c", "shutdown c probe destroying", "~c",
        "shutdown a probe destroying", "~a",
    };
    EXPECT_EQ(log, expected);
}

TEST(Component, TwoPhaseConstructionReachesTheOverrides) {
    std::vector<std::string> log;
    TComponentPtr<TProbe> p(TComponent::Create<TSpecialProbe>(nullptr, &log, "p"));
    EXPECT_EQ(log, std::vector<std::string>{"init p special"});
    p.reset();
    EXPECT_EQ(log.back(), "~p");
    EXPECT_EQ(log[1], "shutdown p special destroying");

    // A failing init frees the half-made component and leaves the owner as it was.
    TComponentPtr<TProbe> owner(TComponent::Create<TProbe>(nullptr, &log, "owner"));
    EXPECT_THROW(TComponent::Create<TFailingProbe>(owner.get(), &log, "bad"), Exception);
    EXPECT_EQ(owner->ComponentCount(), 0);
}

TEST(Component, AComponentMovesOnlyToAnOwnerWhereItsNameIsFree) {
    std::vector<std::string> log;
    TComponentPtr<TProbe> owner(TComponent::Create<TProbe>(nullptr, &log, "owner"));
    auto* a = TComponent::Create<TProbe>(owner.get(), &log, "a");
    a->SetName("Ruler");
    TComponentPtr<TProbe> other(TComponent::Create<TProbe>(nullptr, &log, "other"));
    auto* c = TComponent::Create<TProbe>(other.get(), &log, "c");
    c->SetName("ruler");   // the same name under another owner is fine
    EXPECT_THROW(owner->InsertComponent(c), EComponentError);
    EXPECT_EQ(c->Owner(), other.get());
    EXPECT_EQ(other->ComponentCount(), 1);
    c->SetName("Ruler2");
    owner->InsertComponent(c);
    EXPECT_EQ(c->Owner(), owner.get());
    EXPECT_EQ(other->ComponentCount(), 0);
    EXPECT_EQ(owner->FindComponent("RULER2"), c);
}

TEST(Component, SiblingsAndSubscribersHearOfARemoval) {
    std::vector<std::string> log;
    TComponentPtr<TProbe> form(TComponent::Create<TProbe>(nullptr, &log, "form"));
    auto* editor = TComponent::Create<TProbe>(form.get(), &log, "editor");
    auto* ruler = TComponent::Create<TProbe>(form.get(), &log, "ruler");
    EXPECT_TRUE(contains(log, "editor sees +ruler"));
    EXPECT_TRUE(contains(log, "form sees +ruler"));

    // A tool on another form: the editor asks to be told when it goes.
    TComponentPtr<TProbe> other(TComponent::Create<TProbe>(nullptr, &log, "other"));
    auto* toolbar = TComponent::Create<TProbe>(other.get(), &log, "toolbar");
    toolbar->FreeNotification(editor);
    log.clear();
    TComponent::Free(toolbar);
    EXPECT_TRUE(contains(log, "editor sees -toolbar"));
    EXPECT_TRUE(contains(log, "other sees -toolbar"));

    // The subscriber goes first: it leaves the tool's list, so freeing the tool later calls
    // nothing on it.
    auto* toolbar2 = TComponent::Create<TProbe>(other.get(), &log, "toolbar2");
    toolbar2->FreeNotification(ruler);
    log.clear();
    TComponent::Free(ruler);
    EXPECT_TRUE(contains(log, "editor sees -ruler"));
    log.clear();
    TComponent::Free(toolbar2);
    EXPECT_FALSE(contains(log, "ruler sees -toolbar2"));

    // When the form goes, the editor hears of its sibling leaving before it goes itself.
    TComponent::Create<TProbe>(form.get(), &log, "status");
    log.clear();
    form.reset();
    const std::vector<std::string> expected = {
        "shutdown form probe destroying", "~form",
        "editor sees -status", "shutdown status probe destroying", "~status",
        "shutdown editor probe destroying", "~editor",
    };
    EXPECT_EQ(log, expected);
    (void)editor;
}

TEST(Component, StateBitsAndLoaded) {
    std::vector<std::string> log;
    TComponentPtr<TProbe> p(TComponent::Create<TProbe>(nullptr, &log, "p"));
    EXPECT_EQ(p->ComponentState(), 0);
    p->SetDesigning(true);
    p->SetLoading(true);
    EXPECT_EQ(p->ComponentState(), csDesigning | csLoading);
    p->Loaded();
    EXPECT_EQ(p->ComponentState(), csDesigning);
    p->SetDesigning(false);
    EXPECT_EQ(p->ComponentState(), 0);
}

TEST(Persistent, AssignWithoutACommonClassRaisesTheCannotAssignError) {
    std::vector<std::string> log;
    TComponentPtr<TProbe> a(TComponent::Create<TProbe>(nullptr, &log, "a"));
    TComponentPtr<TProbe> b(TComponent::Create<TProbe>(nullptr, &log, "b"));
    try {
        a->Assign(b.get());
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TProbe to a TProbe");
    }
    EXPECT_THROW(a->Assign(nullptr), EConvertError);
}
