# The gadget by keyboard alone, heard as a screen reader hears it. Sourced by checks.sh.
# shellcheck source=window_checks.sh
source "$here/window_checks.sh"

# heard PATTERN: a line of the focus listener's log matches (grep -E) since the mark.
heard() { tail -n +"$heard_from" "$heard" | grep -qE "$1"; }
# Later waits look only at what is heard after this.
mark_heard() { heard_from=$(($(wc -l <"$heard") + 1)); }
unit_stored() { grep -q "^\"TypeFormat\"=\"$1\"" "$DRAVIK_REGISTRY"; }
gadget_ended() { ! kill -0 "$gadget_pid" 2>/dev/null; }

# A key to the gadget's focused control, and the focus change it brings heard.
key_heard() {
    mark_heard
    gadget_key "$1"
    wait_until 3 heard "$2" || fail "$1 was not heard as $2: $(tail -n +"$heard_from" "$heard")"
}

# tab_to NAME: Tab until the control named NAME has the focus (at most 40 presses).
tab_to() {
    local i
    for ((i = 0; i < 40; i++)); do
        mark_heard
        gadget_key Tab
        wait_until 2 heard $'^focus\t' || fail "Tab moved the focus nowhere heard (to reach $1)"
        heard $'^focus\t[^\t]*\t'"$1"'$' && return 0
    done
    fail "40 presses of Tab did not reach \"$1\": $(tail -n 40 "$heard")"
}

check_keyboard() {
    start_session
    start_atspi
    mkdir -p "$work/bin"
    cat >"$work/bin/xdg-open" <<SCRIPT
#!/bin/sh
printf '%s\n' "\$@" >>"$work/launched"
SCRIPT
    chmod +x "$work/bin/xdg-open"
    export PATH="$work/bin:$PATH"
    start_gadget
    wait_until 5 main_shown || fail "no main window"
    heard="$work/focus.atspi" heard_from=1
    spawn "$atspi" "$here/atspi_focus.py" "$heard" 120
    wait_until 5 grep -q listening "$heard" || fail "the AT-SPI listener did not start"
    "$atspi" "$here/atspi_rows.py" 20 >/dev/null || fail "C:'s row is not offered over AT-SPI"

    # The gadget made active, as a click on it or the window manager's keys would.
    xdotool windowactivate --sync "$gadget_win" 2>/dev/null || xdotool windowfocus --sync "$gadget_win"
    wait_until 3 has_focus "$gadget_win" || fail "the gadget did not take the focus"

    # Down reaches C:'s row, said as one line.
    key_heard Down $'^focus\tlist item\tC:.* free of .* % used$'
    note "Down: $(tail -n +"$heard_from" "$heard" | grep -m1 $'^focus\tlist item')"
    # Shift+F10 opens its drive menu, Escape closes it and the row has the focus again.
    gadget_key shift+F10
    wait_until 3 popup_of_gadget || fail "Shift+F10 on C:'s row opened no drive menu"
    mark_heard
    xdotool key Escape
    wait_until 3 no_popup_of_gadget || fail "Escape did not close the drive menu"
    wait_until 3 heard $'^focus\tlist item\tC:' || note "the row's focus was not heard again after the menu"
    # Enter opens the drive as a double click does.
    gadget_key Return
    wait_until 5 test -s "$work/launched" || fail "Enter on C:'s row started no file manager"
    grep -qx 'file:///' "$work/launched" || fail "Enter on C:'s row opened $(cat "$work/launched"), not file:///"
    note "Enter opened $(cat "$work/launched")"

    # Escape leaves the rows; then the Menu key opens the main popup menu, where "Setup" is
    # the fourth item from the bottom.
    gadget_key Escape
    mark_heard
    gadget_key Menu
    wait_until 3 popup_of_gadget || fail "the Menu key opened no main popup menu"
    wait_until 3 heard $'^menu\tDravik$' || fail "the main popup menu was not heard: $(tail -n +"$heard_from" "$heard")"
    xdotool key Up Up Up Up Return
    wait_until 3 no_popup_of_gadget || fail "the main menu stayed open"
    expected_corner
    wait_until 5 setup_open || fail "Setup did not open from the keyboard"
    # The unit changed with Tab and Space: the store and the rows follow.
    unit_stored 2 && fail "the store holds kilobytes before the change"
    tab_to 'Size unit.*'
    gadget_key space
    wait_until 3 unit_stored 2 || fail "Space on the unit button did not store kilobytes"
    tab_to 'hide setup >>>'
    gadget_key space
    wait_until 5 panel_closed || fail "Space on \"hide setup >>>\" did not close Setup"

    # Exit by the main menu's last item: the program ends with 0.
    gadget_key shift+F10
    wait_until 3 popup_of_gadget || fail "Shift+F10 opened no main popup menu"
    xdotool key Up Return
    wait_until 5 gadget_ended || fail "Exit from the keyboard did not end the program"
    wait "$gadget_pid"
    local rc=$?
    ((rc == 0)) || fail "Exit from the keyboard ended the program with exit code $rc"
    note "heard: $(grep -c $'^focus' "$heard") focus changes; exit code 0"
}
