/*
 * Builds a small form from a description held in memory and checks how its timer, scroll bar and
 * buttons behave on the headless backend. CreateForm hands the description to the form's
 * constructor, and the tests then drive the controls through the member pointers that loading has
 * filled. The handlers count or record their calls for the tests to compare. Time moves by
 * Advance, so tick counts are exact.
 */
#include <gtest/gtest.h>

#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "support/environment.h"

namespace {

using testenv::Environment;
using vcl::Ident;
using I = std::int64_t;

// A form whose description is given by the test.
class DescribedForm : public vcl::TForm {
 public:
  // Load looks up the description's component and handler names, so fields and methods have to be
  // registered before it. The nullptr initialisers run ahead of this body and so cannot wipe what
  // Load stores.
  DescribedForm(vcl::TComponent* owner, const vcl::FormDesc& d) : vcl::TForm(owner) {
    Field("Timer1", Timer1);
    Field("Bar", Bar);
    Field("Box", Box);
    Field("Group", Group);
    Field("R1", R1);
    Field("R2", R2);
    Publish("Tick", &DescribedForm::Tick);
    Publish("Changed", &DescribedForm::Changed);
    Publish("Clicked", &DescribedForm::Clicked);
    Publish("KeyUp", &DescribedForm::KeyUp);
    Load(d);
  }
  void Tick(vcl::TObject*) { ++ticks; }
  // Its signature differs from that of a change handler, which gives the fault test a name that is
  // published but does not fit OnChange.
  void KeyUp(vcl::TObject*, vcl::Word&, vcl::TShiftState) {}
  void Changed(vcl::TObject*) { ++changes; }
  void Clicked(vcl::TObject* s) { clicks.push_back(static_cast<vcl::TComponent*>(s)->Name()); }
  vcl::TTimer* Timer1 = nullptr;
  vcl::TScrollBar* Bar = nullptr;
  vcl::TCheckBox* Box = nullptr;
  vcl::TGroupBox* Group = nullptr;
  vcl::TRadioButton* R1 = nullptr;
  vcl::TRadioButton* R2 = nullptr;
  int ticks = 0, changes = 0;
  std::vector<std::string> clicks;
};

// The order of entries matters: OnChange and OnClick stand after Position and Checked, so setting
// those values during the load reaches no handler. The third string names the parent, which puts
// R1 and R2 in one group.
vcl::FormDesc Controls(unsigned interval = 100) {
  vcl::FormDesc d{"TTestForm", "TestForm", {}, {}};
  d.components = {
      {"TTimer", "Timer1", "", {{"Interval", I(interval)}, {"OnTimer", Ident{"Tick"}}}},
      {"TScrollBar", "Bar", "",
       {{"Max", I{10}}, {"Min", I{1}}, {"Position", I{5}}, {"LargeChange", I{2}},
        {"OnChange", Ident{"Changed"}}}},
      {"TCheckBox", "Box", "", {{"Caption", std::string("Leave Trails")}, {"OnClick", Ident{"Clicked"}}}},
      {"TGroupBox", "Group", "", {}},
      {"TRadioButton", "R1", "Group", {{"OnClick", Ident{"Clicked"}}}},
      {"TRadioButton", "R2", "Group", {{"Checked", true}, {"OnClick", Ident{"Clicked"}}}},
  };
  return d;
}

TEST(Timer, IntervalSemantics) {
  Environment env;
  DescribedForm* f = nullptr;
  env.App().CreateForm(f, Controls(100));
  auto& b = env.Backend();
  EXPECT_TRUE(f->Timer1->Running());  // from creation
  b.Advance(250);
  EXPECT_EQ(f->ticks, 2);
  // The same interval leaves the period running on: the next tick at 300.
  f->Timer1->SetInterval(100);
  b.Advance(50);
  EXPECT_EQ(f->ticks, 3);
  // A different one restarts the period from now (300).
  f->Timer1->SetInterval(200);
  // The next tick is due at 300 + 200 = 500, so 499 is still too early.
  b.Advance(199);
  EXPECT_EQ(f->ticks, 3);
  b.Advance(1);
  EXPECT_EQ(f->ticks, 4);
  // 0 stops it.
  f->Timer1->SetInterval(0);
  EXPECT_FALSE(f->Timer1->Running());
  b.Advance(5000);
  EXPECT_EQ(f->ticks, 4);
  // Intervals below 10 ms run at 10 ms; the property keeps the value set.
  f->Timer1->SetInterval(1);
  EXPECT_EQ(f->Timer1->Interval(), 1u);
  // 100 ms at 10 ms a tick adds 10 to the 4 ticks so far.
  b.Advance(100);
  EXPECT_EQ(f->ticks, 14);
}

TEST(Timer, PoolExhaustedRaises) {
  Environment env;
  DescribedForm* f = nullptr;
  env.App().CreateForm(f, Controls(100));
  env.Backend().SetTimerLimit(env.Backend().ActiveTimers());
  f->Timer1->SetInterval(0);
  // Interval 0 has stopped the timer, so the next non-zero interval must ask the backend for one
  // and is refused.
  env.Backend().SetTimerLimit(0);
  try {
    f->Timer1->SetInterval(50);
    FAIL();
  } catch (const win::Exception& e) {
    EXPECT_EQ(e.Message(), "Not enough timers available");
  }
  EXPECT_FALSE(f->Timer1->Running());
}

TEST(ScrollBar, ClampsAndFiresOnlyOnChange) {
  Environment env;
  DescribedForm* f = nullptr;
  env.App().CreateForm(f, Controls());
  EXPECT_EQ(f->changes, 0);  // the binding follows Position in the description
  struct Step { int set; int position; int changes; };
  // The bar starts at 5 with a range of 1 to 10, and changes is a running total. From 7, setting 0
  // lands on 1 and counts; -3 lands on 1 again and raises nothing.
  const Step steps[] = {{5, 5, 0}, {7, 7, 1}, {0, 1, 2}, {-3, 1, 2}, {15, 10, 3}, {600, 10, 3}};
  for (const auto& s : steps) {
    f->Bar->SetPosition(s.set);
    EXPECT_EQ(f->Bar->Position(), s.position) << s.set;
    EXPECT_EQ(f->changes, s.changes) << s.set;
  }
}

TEST(Buttons, CheckBoxAndRadioGroupEvents) {
  Environment env;
  DescribedForm* f = nullptr;
  env.App().CreateForm(f, Controls());
  // R2 was checked by the load before its click was bound.
  EXPECT_TRUE(f->clicks.empty());
  EXPECT_TRUE(f->R2->Checked());
  EXPECT_TRUE(f->R2->TabStop());
  f->Box->SetChecked(false);
  EXPECT_TRUE(f->clicks.empty());
  f->Box->Click();
  EXPECT_TRUE(f->Box->Checked());
  // Checking R1 unchecks R2 silently, then raises R1's click.
  f->R1->SetChecked(true);
  EXPECT_FALSE(f->R2->Checked());
  EXPECT_FALSE(f->R2->TabStop());
  EXPECT_TRUE(f->R1->TabStop());
  // Setting False raises nothing; a click on the checked button does nothing.
  f->R1->Click();
  f->R2->SetChecked(false);
  // Box appears once, for its Click, and R1 once, for SetChecked.
  EXPECT_EQ(f->clicks, (std::vector<std::string>{"Box", "R1"}));
}

TEST(Description, FaultsFailTheLoad) {
  struct Fault { const char* name; vcl::ComponentDesc c; };
  const Fault faults[] = {
      {"unknown property", {"TScrollBar", "Bar", "", {{"Colour", I{1}}}}},
      {"wrong value kind", {"TScrollBar", "Bar", "", {{"Max", std::string("ten")}}}},
      {"unknown handler", {"TScrollBar", "Bar", "", {{"OnChange", Ident{"Nowhere"}}}}},
      {"handler of another kind", {"TScrollBar", "Bar", "", {{"OnChange", Ident{"KeyUp"}}}}},
      {"unknown parent", {"TCheckBox", "Box", "Panel9", {}}},
      {"unknown class", {"TGadget", "Gadget", "", {}}},
  };
  for (const auto& fault : faults) {
    Environment env;
    // The faulty component stands alone in the form, so no other entry can cause the exception.
    vcl::FormDesc d{"TTestForm", "TestForm", {}, {fault.c}};
    DescribedForm* f = nullptr;
    EXPECT_THROW(env.App().CreateForm(f, d), win::EReadError) << fault.name;
  }
}

}  // namespace
