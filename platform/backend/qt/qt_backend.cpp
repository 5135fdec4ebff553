#include "platform/backend/qt/qt_backend.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimerEvent>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend/qt/classic_style.h"
#include "platform/backend/qt/close_signals.h"
#include "platform/backend/qt/desktop.h"
#include "platform/backend/qt/dialog_window.h"
#include "platform/backend/qt/saver_window.h"
#include "platform/vcl/forms.h"
#include "platform/win/winapi.h"

namespace backend::qt {

void Safely(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "unhandled failure in an event: %s\n", e.what());
  } catch (...) {
    std::fputs("unhandled failure in an event\n", stderr);
  }
}

namespace {

QtMessageHandler g_previous_handler = nullptr;

// Qt ends the process with exit(1) from inside its event loop when the
// display connection breaks; static destructors would then run under live
// windows. Nothing is pending (settings are written as they change), so
// end at once, the way a closed saver ends.
void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& msg) {
  if (g_previous_handler) g_previous_handler(type, context, msg);
  else std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
  if (msg.contains(QLatin1String("connection broke"))) {
    std::fflush(stderr);
    std::_Exit(0);
  }
}

int TimerLimitFromEnvironment() {
  const char* v = std::getenv("PELMORA_TIMER_LIMIT");
  if (!v || !*v) return 32;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  if (*end != '\0' || n < 0 || n > 100000) return 32;
  return int(n);
}

// Qt keeps the arguments for the application's life and may take out the
// ones it knows; the programs' own argument text must stay as given.
int g_qt_argc = 1;
char* g_qt_argv[2] = {nullptr, nullptr};

}  // namespace

QtBackend::QtBackend(int& argc, char** argv) {
  static std::string name;
  name = argc > 0 && argv[0] ? argv[0] : "pelmora";
  g_qt_argv[0] = name.data();
  g_previous_handler = qInstallMessageHandler(MessageHandler);
  // Our own system colours and fonts, whatever the desktop theme.
  QGuiApplication::setDesktopSettingsAware(false);
  m_app = std::make_unique<QApplication>(g_qt_argc, g_qt_argv);
  // Titles are exactly the captions: no application name appended.
  QGuiApplication::setApplicationDisplayName(QString(""));
  QApplication::setQuitOnLastWindowClosed(false);
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(new ClassicStyle(fusion));
  m_timer_limit = TimerLimitFromEnvironment();
  // A display that goes away under a write ends the program through the
  // connection's error, as any lost display does, not by the signal.
  std::signal(SIGPIPE, SIG_IGN);

  m_signal_fd = InstallCloseSignals();
  if (m_signal_fd >= 0) {
    m_signal_notifier = new QSocketNotifier(m_signal_fd, QSocketNotifier::Read, this);
    connect(m_signal_notifier, &QSocketNotifier::activated, this, &QtBackend::OnSignal);
  }
}

QtBackend::~QtBackend() {
  for (auto& [id, timer] : m_timers) killTimer(id);
  m_timers.clear();
  m_desktop.reset();
  delete m_signal_notifier;
  m_signal_notifier = nullptr;
  m_app.reset();
}

QScreen* QtBackend::PrimaryScreen() { return QGuiApplication::primaryScreen(); }

QRect QtBackend::PrimaryDeviceRect() {
  QScreen* s = PrimaryScreen();
  if (!s) return QRect(0, 0, 640, 480);
  // Qt keeps a screen's origin in device pixels and scales its size.
  QRect g = s->geometry();
  qreal dpr = s->devicePixelRatio();
  return QRect(g.topLeft(), QSize(qRound(g.width() * dpr), qRound(g.height() * dpr)));
}

int QtBackend::ScreenWidth() const { return PrimaryDeviceRect().width(); }
int QtBackend::ScreenHeight() const { return PrimaryDeviceRect().height(); }

std::unique_ptr<WindowPeer> QtBackend::CreateWindow(vcl::TForm& form, WindowEvents& events) {
  if (form.BorderStyle == vcl::TBorderStyle::bsNone)
    return std::make_unique<SaverWindow>(*this, form, events);
  return std::make_unique<DialogWindow>(*this, form, events);
}

void QtBackend::Register(QtPeer* peer) { m_peers.push_back(peer); }

void QtBackend::Unregister(QtPeer* peer) {
  std::erase(m_peers, peer);
}

int QtBackend::StartTimer(unsigned interval_ms, std::function<void()> tick) {
  if (int(m_timers.size()) >= m_timer_limit) return 0;
  // The platform's minimum: shorter intervals run at 10 ms.
  unsigned ms = interval_ms < 10 ? 10 : interval_ms;
  int id = startTimer(std::chrono::milliseconds(ms), Qt::PreciseTimer);
  if (id == 0) return 0;
  m_timers[id] = std::make_shared<Timer>(Timer{std::move(tick)});
  return id;
}

void QtBackend::StopTimer(int id) {
  auto it = m_timers.find(id);
  if (it == m_timers.end()) return;
  killTimer(id);
  m_timers.erase(it);
}

void QtBackend::timerEvent(QTimerEvent* e) {
  auto it = m_timers.find(e->timerId());
  if (it == m_timers.end()) return;
  // A tick waits while a box is open: no cascade of boxes.
  if (m_box_depth > 0) return;
  // Held while it runs: the tick may stop its own timer.
  std::shared_ptr<Timer> timer = it->second;
  for (QtPeer* p : m_peers) p->BeginTick();
  Safely(timer->tick);
}

void QtBackend::Flush() {
  for (QtPeer* p : m_peers) p->Flush();
}

void QtBackend::MessageBox(const std::string& caption, const std::string& text, BoxIcon icon) {
  ++m_box_depth;
  for (QtPeer* p : m_peers) p->BoxOpening();
  {
    QMessageBox box(icon == BoxIcon::Stop ? QMessageBox::Critical : QMessageBox::Information,
                    QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                    QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok);
    // A path in a message is text, never markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // Above the topmost saver window, on the primary screen.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (QScreen* s = PrimaryScreen()) {
      box.setScreen(s);
      box.adjustSize();
      QRect g = s->geometry();
      box.move(g.x() + (g.width() - box.width()) / 2, g.y() + (g.height() - box.height()) / 2);
    }
    m_boxes.emplace_back(&box);
    box.exec();
    std::erase_if(m_boxes, [&](const QPointer<QMessageBox>& b) { return b.isNull() || b == &box; });
  }
  --m_box_depth;
  for (QtPeer* p : m_peers) p->BoxClosed();
}

void QtBackend::RunLoop() {
  if (m_quit) {
    m_quit = false;
    return;
  }
  QEventLoop loop;
  m_main_loop = &loop;
  loop.exec();
  m_main_loop = nullptr;
  m_quit = false;
}

void QtBackend::QuitLoop() {
  m_quit = true;
  if (m_main_loop) m_main_loop->exit(0);
}

void QtBackend::RunModal(vcl::TForm& form) {
  if (m_modal_ended.erase(&form)) return;
  QEventLoop loop;
  m_modal_loops[&form] = &loop;
  loop.exec(QEventLoop::DialogExec);
  m_modal_loops.erase(&form);
  m_modal_ended.erase(&form);
}

void QtBackend::EndModal(vcl::TForm& form) {
  auto it = m_modal_loops.find(&form);
  if (it != m_modal_loops.end()) it->second->exit(0);
  else m_modal_ended.insert(&form);
}

// Qt's clock reads the time zone again on every call.
win::TimeOfDay QtBackend::TimeOfDay() const { return win::LocalTimeOfDay(); }

win::DeviceSurface* QtBackend::Desktop() {
  if (!m_desktop) m_desktop = MakeDesktopSurface(*this);
  return m_desktop.get();
}

void QtBackend::DesktopReleased() {
  if (m_desktop) m_desktop->Repaint();
}

void QtBackend::OnSignal() {
  if (!DrainCloseSignals(m_signal_fd)) return;
  // The frame's close path, from the loop: answer any open box first.
  for (const QPointer<QMessageBox>& b : m_boxes)
    if (b) b->done(QMessageBox::Ok);
  if (QtPeer* main = MainPeer()) {
    Safely([&] { main->Events().NativeClose(); });
  } else {
    QuitLoop();
  }
}

}  // namespace backend::qt
