// The serial and plotter forms over block 2 with scripted answers: what is
// taken, what is kept, and that a cancelled or unchanged form writes nothing.
#include "machine/port_settings_dialogs.hpp"

#include <sys/stat.h>

#include "core/param_records.hpp"
#include "machine_fixture.hpp"

namespace {

using machine_test::MachineFixture;

// Block 2 is read and written directly as a TPortSettings, so each test sets the stored state
// before the form runs and compares it afterwards.
class PortSettingsDialogs : public MachineFixture {
 protected:
  static core::TPortSettings Stored() {
    core::TPortSettings p{};
    core::ReadParamBlock(core::kPortBlock, &p, int(sizeof p));
    return p;
  }
  template <typename Change>
  static void Store(Change change) {
    // Read, change, write: fields the change leaves alone keep their stored values.
    core::TPortSettings p = Stored();
    change(p);
    core::WriteParamBlock(core::kPortBlock, &p, int(sizeof p));
  }
  static std::string Bytes(const core::TPortSettings& p) {
    return std::string(reinterpret_cast<const char*>(&p), sizeof p);
  }
};

// Enter passes a field on; the last Enter ends the form.
TEST_F(PortSettingsDialogs, TheSerialFormTakesItsAnswers) {
  struct Case {
    const char* what;
    std::string script;
    char parity;
    uint8_t handshake;
  };
  // Typed x is no parity letter, so 'O' stays; e is stored as 'E'; Down on the sixth field moves
  // the handshake from 3 to 4.
  const Case cases[] = {
      {"parity x keeps the letter", "key Enter\nkey Enter\ntext x\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n", 'O', 3},
      {"parity e stores E", "key Enter\nkey Enter\ntext e\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n", 'E', 3},
      {"NO stores 4", "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Down\nkey Enter\nkey Enter\nkey Enter\n", 'O', 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is stored again before each case so that one case's write cannot feed the next.
    Store([](core::TPortSettings& p) {
      p.Parity = 'O';
      p.Handshake = 3;
      p.BaudRate = 9600;
    });
    Start(c.script + "wait 100000000\n");
    machine::SerialPortSettingsDialog();
    const core::TPortSettings p = Stored();
    EXPECT_EQ(p.Parity, c.parity);
    EXPECT_EQ(+p.Handshake, c.handshake);
    // No script touches the baud rate, so it must come back as it was stored.
    EXPECT_EQ(+p.BaudRate, 9600);
  }
}

TEST_F(PortSettingsDialogs, ACancelledOrUnchangedSerialFormWritesNothing) {
  // A handshake the list cannot show (it shows entry 4) would be changed by
  // any write.
  Store([](core::TPortSettings& p) {
    p.Handshake = 0;
    p.Parity = 'O';
  });
  const std::string before = Bytes(Stored());
  // The first script types e and then cancels; the second passes every field unchanged with Enter;
  // neither may change a byte of the block.
  for (const std::string script : {"key Enter\nkey Enter\ntext e\nkey Esc\n",
                                   "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"}) {
    Start(script + "wait 100000000\n");
    machine::SerialPortSettingsDialog();
    EXPECT_EQ(Bytes(Stored()), before) << script;
    // The exit code is 3 only for the cancelled run.
    EXPECT_EQ(ui::LastFormExitCode == 3, script.find("Esc") != std::string::npos) << "the form ran to its end";
  }
}

TEST_F(PortSettingsDialogs, ThePlotterFormShowsAPrinterTargetAsAFile) {
  struct Case {
    const char* what;
    std::string script;
    std::string extension;
  };
  // In all three cases, cancelled included, the stored target 'D' reads back as 'J'; the extension
  // changes only when edited, and the typed plt is stored as PLT.
  const Case cases[] = {
      {"cancelled", "key Esc\n", "HPG"},
      {"unchanged", "key Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n", "HPG"},
      {"extension plt", "key Enter\nkey Backspace\nkey Backspace\nkey Backspace\ntext plt\nkey Enter\nkey Enter\n"
                        "key Enter\nkey Enter\nkey Enter\nkey Enter\n", "PLT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store([](core::TPortSettings& p) {
      p.OutputTarget = 'D';
      p.PlotExtension.Set("HPG");
    });
    Start(c.script + "wait 100000000\n");
    machine::PlotterPortSettingsDialog();
    const core::TPortSettings p = Stored();
    EXPECT_EQ(p.OutputTarget, 'J');
    EXPECT_EQ(p.PlotExtension.Get(), c.extension);
  }
  // "No" is the serial port.
  Start("text n\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nkey Enter\n"
        "wait 100000000\n");
  machine::PlotterPortSettingsDialog();
  EXPECT_EQ(Stored().OutputTarget, 'N');
}

}  // namespace
