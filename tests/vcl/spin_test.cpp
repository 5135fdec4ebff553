/*
 * Drives a spin edit through a loaded form and compares its text, its number and its change
 * events. A form description is loaded into a new form, the control is found by name, and a
 * handler then appends the text to a list at each change. Tests empty that list after preparing a
 * text, so that it holds just the events of the step under test. The text and the number can
 * differ: text may lie outside the range or be no number, while setting a value, stepping and
 * losing the focus bring numbers back into it.
 */
#include "platform/vcl/spin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/environment.h"

namespace {

using testenv::Environment;
using vcl::Ident;
using I = std::int64_t;

// A spin edit built from a description as the picture dialog stores its
// delay: 1 to 60, value 10, not editable, every shown text recorded.
class SpinEdit : public ::testing::Test {
 protected:
  void SetUp() override { Build(false); }
  void Build(bool editor) {
    m_env.App().CreateForm(m_form);
    vcl::FormDesc d;
    d.class_name = "TForm";
    d.name = "probe";
    d.components = {{"TSpinEdit", "spin", "",
                     {{"MaxValue", I{60}}, {"MinValue", I{1}}, {"Value", I{10}},
                      {"EditorEnabled", editor}, {"TabStop", false}}}};
    m_form->Load(d);
    spin = dynamic_cast<vcl::TSpinEdit*>(m_form->FindComponent("spin"));
    ASSERT_NE(spin, nullptr);
    // Attached after Load, so changes made while loading are not recorded. The text is read
    // through the fixture's pointer, which a second Build moves to the new control.
    spin->OnChange = [this](vcl::TObject*) { shown.push_back(spin->Text()); };
  }
  const std::vector<backend::RecordedBox>& Boxes() { return m_env.Backend().Boxes(); }

  vcl::TSpinEdit* spin = nullptr;
  std::vector<std::string> shown;

 private:
  Environment m_env;
  vcl::TForm* m_form = nullptr;
};

TEST_F(SpinEdit, LoadsItsStoredValueWithoutAnEvent) {
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_EQ(spin->Value(), 10);
  EXPECT_EQ(spin->MinValue, 1);
  EXPECT_EQ(spin->MaxValue, 60);
  EXPECT_EQ(spin->Increment, 1);
  EXPECT_FALSE(spin->EditorEnabled);
  EXPECT_FALSE(spin->TabStop());
}

struct SetCase {
  int value;
  const char* text;
  bool event;
};

TEST_F(SpinEdit, SettingTheValueClampsAndTellsOnlyARealChange) {
  // The cases share one control, so their order matters: 0 clamps to 1 and changes 10, but -5 then
  // clamps to 1 again and is silent.
  const SetCase cases[] = {{10, "10", false}, {0, "1", true},   {-5, "1", false}, {61, "60", true},
                           {2147483647, "60", false}, {30, "30", true}, {1, "1", true},
                           {-2147483647 - 1, "1", false}, {60, "60", true}};
  for (const SetCase& c : cases) {
    shown.clear();
    spin->SetValue(c.value);
    EXPECT_EQ(spin->Text(), c.text) << c.value;
    EXPECT_EQ(shown.size(), c.event ? 1u : 0u) << c.value;
  }
}

TEST_F(SpinEdit, EqualEndsDoNotClamp) {
  // Equal ends switch the range off; otherwise -40 would become 0.
  spin->MinValue = 0;
  spin->MaxValue = 0;
  spin->SetValue(-40);
  EXPECT_EQ(spin->Text(), "-40");
  EXPECT_EQ(spin->Value(), -40);
}

TEST_F(SpinEdit, ReadingGivesTheShownNumberOrTheMinimum) {
  // Numbers outside 1 to 60 are read as they stand. Text that does not parse whole, or is too big
  // for an int, reads as the minimum.
  const std::pair<const char*, int> cases[] = {{"0", 0},     {"75", 75}, {"-3", -3}, {"", 1},
                                               {"abc", 1},   {"7x", 1},  {" 7", 7},  {"$10", 16},
                                               {"99999999999", 1}};
  for (const auto& [text, value] : cases) {
    spin->SetText(text);
    EXPECT_EQ(spin->Value(), value) << text;
  }
}

TEST_F(SpinEdit, ArrowsStepAndStopAtTheEnds) {
  spin->UpClick();
  spin->UpClick();
  spin->DownClick();
  EXPECT_EQ(shown, (std::vector<std::string>{"11", "12", "11"}));
  spin->SetValue(60);
  shown.clear();
  spin->UpClick();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(spin->Text(), "60");
  spin->SetValue(1);
  shown.clear();
  spin->DownClick();
  EXPECT_TRUE(shown.empty());
  EXPECT_EQ(spin->Text(), "1");
}

TEST_F(SpinEdit, ArrowsFromANumberOutsideTheRangeComeBackIntoIt) {
  // Stepping comes first, then the clamp: 0 - 1 = -1 gives 1, and 75 + 1 = 76 gives 60.
  spin->SetText("0");
  spin->DownClick();
  EXPECT_EQ(spin->Text(), "1");
  spin->SetText("");
  spin->UpClick();  // no number: the minimum plus one
  EXPECT_EQ(spin->Text(), "2");
  spin->SetText("75");
  spin->UpClick();
  EXPECT_EQ(spin->Text(), "60");
}

struct DeleteCase {
  const char* before;
  std::size_t caret;
  const char* after;
  int value;
};

TEST_F(SpinEdit, DeleteRemovesTheCharacterAfterTheCaret) {
  // Deleting works although the editor is off, and the rest is not clamped: "10" at 0 leaves "0".
  // A caret at the end removes nothing and sends no event.
  const DeleteCase cases[] = {{"10", 0, "0", 0}, {"10", 1, "1", 1}, {"1", 0, "", 1},
                              {"45", 0, "5", 5}, {"45", 2, "45", 45}, {"", 0, "", 1}};
  for (const DeleteCase& c : cases) {
    spin->SetText(c.before);
    shown.clear();
    spin->DeleteAt(c.caret);
    EXPECT_EQ(spin->Text(), c.after) << c.before << " at " << c.caret;
    EXPECT_EQ(spin->Value(), c.value) << c.before << " at " << c.caret;
    bool changed = std::string(c.before) != c.after;
    EXPECT_EQ(shown.size(), changed ? 1u : 0u) << c.before << " at " << c.caret;
  }
}

TEST_F(SpinEdit, WithoutTheEditorTypingAndBackspaceAreRefused) {
  for (char c : {'5', 'a', '-', '\b'}) {
    EXPECT_FALSE(spin->TypeChar(c, 1)) << c;
  }
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_TRUE(shown.empty());
}

TEST_F(SpinEdit, WithTheEditorDigitsAreTypedAndBackspaceDeletes) {
  Build(true);
  EXPECT_TRUE(spin->TypeChar('5', 2));
  EXPECT_EQ(spin->Text(), "105");  // not clamped while typing
  EXPECT_FALSE(spin->TypeChar('x', 0));
  EXPECT_TRUE(spin->TypeChar('\b', 3));
  EXPECT_TRUE(spin->TypeChar('\b', 0));  // nothing before the caret
  EXPECT_EQ(spin->Text(), "10");
  EXPECT_EQ(shown, (std::vector<std::string>{"105", "10"}));
}

TEST_F(SpinEdit, LosingTheFocusSetsANumberOutsideTheRangeBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"0", "1"}, {"-7", "1"}, {"99", "60"}, {"30", "30"}, {"", ""}, {"abc", "abc"}};
  for (const auto& [before, after] : cases) {
    spin->SetText(before);
    shown.clear();
    spin->FocusLost();
    EXPECT_EQ(spin->Text(), after) << before;
    EXPECT_EQ(shown.size(), std::string(before) != after ? 1u : 0u) << before;
  }
}

TEST_F(SpinEdit, AFailingHandlerShowsOneBoxAndKeepsTheNewNumber) {
  // This replaces the recording handler. UpClick makes "11" and DeleteAt(0) makes "1"; both
  // changes stay although their events throw, and each throw gives one box, with a full stop added
  // to the message.
  spin->OnChange = [](vcl::TObject*) { throw win::Exception("Unable to write to PELMORA.Ini"); };
  spin->UpClick();
  spin->DeleteAt(0);
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0].text, "Unable to write to PELMORA.Ini.");
  EXPECT_EQ(Boxes()[0].caption, "Torveka");
  EXPECT_EQ(spin->Text(), "1");
}

}  // namespace
