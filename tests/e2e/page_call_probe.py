"""Runs inside gdb, attached to the launcher: records every run of a page
function by name that the window backend makes, as "<name> <HRESULT>" lines
on the descriptor named by PAGE_CALL_FD. The result is the function's own:
S_OK only once the page function has run to its end without throwing."""
import os

import gdb

FUNCTION = "platform::gtk::CallPageFunction"
out = os.fdopen(int(os.environ["PAGE_CALL_FD"]), "w", buffering=1)


def wide_text(value):
    # std::wstring's own fields: one wchar_t per UTF-16 unit.
    data = value["_M_dataplus"]["_M_p"]
    return "".join(chr(int(data[i])) for i in range(int(value["_M_string_length"])))


class Result(gdb.FinishBreakpoint):
    def __init__(self, frame, name):
        super().__init__(frame, internal=True)
        self.name = name

    def stop(self):
        out.write("%s 0x%08x\n" % (self.name, int(self.return_value) & 0xFFFFFFFF))
        return False

    def out_of_scope(self):
        # Left without returning (the process ended inside the call).
        out.write("%s unfinished\n" % self.name)


class Call(gdb.Breakpoint):
    def stop(self):
        frame = gdb.newest_frame()
        Result(frame, wide_text(frame.read_var("name")))
        return False


gdb.execute("handle all nostop noprint pass")
Call(FUNCTION, internal=True)
out.write("ready\n")
gdb.execute("continue")
