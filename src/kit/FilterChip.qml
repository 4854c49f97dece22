import Ostrel.Kit

// A selectable chip: tinted with a check mark while `selected`. Its owner sets `selected`.
AppChip {
    showCheckmark: true
}
