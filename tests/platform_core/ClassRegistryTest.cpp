/*
 * Exercises TClassRegistry with two small class families, one for readers and one for components.
 * Each test builds its own Registries, so a replacement or removal in one cannot reach another.
 * Lookup by name yields an entry or a new instance, and the tests follow both paths, including
 * names that are missing or belong to the other registry.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/ClassRegistry.h"

namespace {

// Stand-ins for the kinds the engine keeps registries of.
class TTestReader : public TPersistent {
public:
    std::string ClassName() const override { return "TTestReader"; }
};
class TWPRtfReader : public TTestReader {
public:
    std::string ClassName() const override { return "TWPRtfReader"; }
};

class TTestObject : public TComponent {
public:
    using TComponent::TComponent;
    std::string ClassName() const override { return "TTestObject"; }
    // Stays false after plain construction; it turns true when init runs, which lets a test see
    // that the second phase of creation took place.
    bool Initialised = false;

protected:
    void init() override { Initialised = true; }
};
class TWPOComboBox : public TTestObject {
public:
    using TTestObject::TTestObject;
    std::string ClassName() const override { return "TWPOComboBox"; }
};

// Keeps one registry per kind, filled on construction. TTestObject and its subclass share a
// registry, so a lookup has to tell a base from its descendant by name alone.
struct Registries {
    TClassRegistry<TTestReader> Readers{ckReader};
    TClassRegistry<TTestObject> Objects{ckObject};
    Registries() {
        Readers.RegisterClass<TWPRtfReader>("TWPRtfReader");
        Objects.RegisterClass<TTestObject>("TTestObject");
        Objects.RegisterClass<TWPOComboBox>("TWPOComboBox");
    }
};

}  // namespace

TEST(ClassRegistry, FindsNamesWithoutRegardToCaseOnlyInTheirOwnKind) {
    Registries r;
    struct Case {
        const char* name;
        bool reader;            // found among readers
        const char* object;     // spelling found among objects, or nullptr
    };
    const Case cases[] = {
        {"twprtfreader", true, nullptr},
        {"TWPRTFReader", true, nullptr},   // a reader's name never makes an object
        {"TWPOCombobox", false, "TWPOComboBox"},
        {"twpocombobox", false, "TWPOComboBox"},
        {"TTestObject", false, "TTestObject"},
        {"TWPOComboBox2", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Readers.GetClass(c.name) != nullptr, c.reader) << c.name;
        // GetClass reports a miss as nullptr, whereas FindClass and CreateInstance throw
        // EClassNotFound for the same name.
        const auto* e = r.Objects.GetClass(c.name);
        if (c.object) {
            ASSERT_NE(e, nullptr) << c.name;
            EXPECT_EQ(e->ClassName, c.object);
            EXPECT_EQ(e->Kind, ckObject);
        } else {
            EXPECT_EQ(e, nullptr) << c.name;
            EXPECT_THROW(r.Objects.FindClass(c.name), EClassNotFound) << c.name;
            EXPECT_THROW(r.Objects.CreateInstance(c.name, nullptr), EClassNotFound) << c.name;
        }
    }
    EXPECT_EQ(r.Readers.FindClass("TWPRTFREADER").ClassName, "TWPRtfReader");
}

TEST(ClassRegistry, CreatesComponentsForTheirOwnerInTwoPhases) {
    Registries r;
    TComponentPtr<TComponent> owner(TComponent::Create<TComponent>(nullptr));
    // The lower-case name must still select the subclass. The raw pointer needs no delete, because
    // the owner passed here frees the component.
    TTestObject* o = r.Objects.CreateInstance("twpocombobox", owner.get());
    ASSERT_NE(dynamic_cast<TWPOComboBox*>(o), nullptr);
    EXPECT_TRUE(o->Initialised);
    EXPECT_EQ(o->Owner(), owner.get());
    EXPECT_EQ(owner->ComponentCount(), 1);

    // A reader has no owner to free it, so the test holds it in a unique_ptr.
    std::unique_ptr<TTestReader> reader(r.Readers.CreateInstance("TWPRtfReader", nullptr));
    EXPECT_EQ(reader->ClassName(), "TWPRtfReader");
}

TEST(ClassRegistry, ALaterRegistrationOfTheSameNameReplacesTheEarlierOne) {
    Registries r;
    r.Objects.RegisterClass<TTestObject>("TWPOCOMBOBOX");   // same name, other class
    // Two names remain, not three: the new entry takes the old one's place and brings its own
    // spelling, TWPOCOMBOBOX.
    EXPECT_EQ(r.Objects.ClassNames(), (std::vector<std::string>{"TTestObject", "TWPOCOMBOBOX"}));
    TComponentPtr<TTestObject> o(r.Objects.CreateInstance("TWPOComboBox", nullptr));
    EXPECT_EQ(o->ClassName(), "TTestObject");
    // Removal ignores case as well, so a third spelling takes the entry out.
    r.Objects.UnRegisterClass("twpocombobox");
    EXPECT_EQ(r.Objects.GetClass("TWPOComboBox"), nullptr);
}
