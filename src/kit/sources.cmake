# The UI kit: theme, colour scheme, fonts, snack bar and every control the screens are made of.
list(APPEND OSTREL_SOURCES
  kit/color_scheme.cpp kit/color_scheme.h
  kit/app_theme.cpp kit/app_theme.h
  kit/fonts.cpp kit/fonts.h
  kit/snack_bar.cpp kit/snack_bar.h
)
list(APPEND OSTREL_QML_FILES
  kit/AppBadge.qml
  kit/AppBar.qml
  kit/AppCard.qml
  kit/AppChip.qml
  kit/AppDialog.qml
  kit/AppIcon.qml
  kit/AppMenu.qml
  kit/AppMenuItem.qml
  kit/AppText.qml
  kit/AppTextArea.qml
  kit/AppTextField.qml
  kit/AppToolTip.qml
  kit/AppWindow.qml
  kit/BoundListPart.qml
  kit/BoundListParts.qml
  kit/BoundLoader.qml
  kit/BottomSheet.qml
  kit/ButtonColors.qml
  kit/CircularProgress.qml
  kit/DatePickerDialog.qml
  kit/DraggableSheet.qml
  kit/DropdownField.qml
  kit/ExtendedFab.qml
  kit/FilledButton.qml
  kit/FilterChip.qml
  kit/FullScreenDialog.qml
  kit/Gallery.qml
  kit/GalleryPage.qml
  kit/IconButton.qml
  kit/KitButton.qml
  kit/LinearProgress.qml
  kit/ModalBackdrop.qml
  kit/NavigationBar.qml
  kit/NotchedOutline.qml
  kit/OutlinedButton.qml
  kit/OverlayNotice.qml
  kit/RefreshableList.qml
  kit/SegmentedButtons.qml
  kit/SheetBackground.qml
  kit/SnackBarHost.qml
  kit/StateLayer.qml
  kit/TextButton.qml
  kit/TonalButton.qml
)
# The fonts are stored uncompressed (src/kit/CMakeLists.txt), so the font database reads them where
# they lie in the program instead of from a copy on the heap.
list(APPEND OSTREL_FONTS
  kit/fonts/Roboto-Regular.ttf
  kit/fonts/Roboto-Medium.ttf
  kit/fonts/Roboto-Bold.ttf
  kit/fonts/Roboto-Black.ttf
  kit/fonts/MaterialIcons-Regular.ttf
)
