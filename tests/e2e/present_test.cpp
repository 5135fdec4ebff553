// The built picture saver presenting every tick, through shared memory and
// through Qt's painting: what it shows, and a display that goes away while
// frames are being put.
#include "support/real_display.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

struct Path {
  const char* name;
  EnvChanges env;
};

void PrintTo(const Path& p, std::ostream* os) { *os << p.name; }

const Path kPaths[] = {{"SharedMemory", {{"PELMORA_SHM", std::nullopt}}},
                       {"QtPainting", {{"PELMORA_SHM", "0"}}}};

class PresentingSaverTest : public RealDisplay, public ::testing::WithParamInterface<Path> {
 protected:
  // The built-in picture moving at speed 10: a new frame every 50 ms.
  std::unique_ptr<Process> StartMoving() {
    WriteIni("[Screen Saver]\nCorvalen-Speed=10\nCorvalen-Move=1\nCorvalen-Chg Delay=0\n");
    auto p = Start(Torveka().exe, {}, GetParam().env);
    EXPECT_TRUE(WaitForFullScreen().has_value()) << p->Stderr();
    return p;
  }
  // The picture's top left corner, found where black ends on the diagonal.
  int PictureCorner() {
    std::vector<std::uint32_t> screen = X().ReadScreen(0, 0, 640, 480);
    for (int i = 0; i < 480; ++i)
      if (screen[std::size_t(i) * 640 + i] != 0) return i;
    return -1;
  }
};

INSTANTIATE_TEST_SUITE_P(Paths, PresentingSaverTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PresentingSaverTest, TheMovingPictureAdvancesOnTheScreen) {
  auto p = StartMoving();
  int first = -1;
  ASSERT_TRUE(WaitFor([&] { return (first = PictureCorner()) >= 0; })) << p->Stderr();
  EXPECT_TRUE(WaitFor([&] { return PictureCorner() > first + 5; })) << "the picture does not move";
  EXPECT_TRUE(p->Running());
}

TEST_P(PresentingSaverTest, ADisplayLostWhileFramesArePutEndsTheProgramWithZero) {
  auto p = StartMoving();
  ASSERT_TRUE(WaitFor([&] { return PictureCorner() >= 0; })) << p->Stderr();
  Server().Stop();
  ASSERT_TRUE(p->Wait(20s)) << "the saver hangs without its display";
  EXPECT_FALSE(p->Signaled()) << "ended by a signal";
  EXPECT_TRUE(p->Exited());
  EXPECT_EQ(p->ExitCode(), 0) << p->Stderr();
}

}  // namespace
}  // namespace e2e
