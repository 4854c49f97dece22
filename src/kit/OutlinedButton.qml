import Ostrel.Kit

// A outlined button of the kit (see KitButton for its properties).
KitButton {
    variant: "outlined"
}
