// Picks rows of a class table (DgElementClasses.def, DgExtensionClasses.def)
// by their parent, so that each header declares the member-less classes
// under the parents it declares and no file needs every kind to use one.
//
// A header selects a parent by defining <Prefix><Parent> as `~, 1` (the
// prefix names the table's selectors). DG_ROW_WHEN(Prefix, Parent)(text)
// gives `text` for a selected parent and nothing otherwise: an undefined
// selector stays one token, a selected one adds the 1 that is taken.
#pragma once

#define DG_ROW_SECOND_(a, b, ...) b
#define DG_ROW_PROBE_(...) DG_ROW_SECOND_(__VA_ARGS__, 0, 0)
#define DG_ROW_SELECTED_(name) DG_ROW_PROBE_(name)
#define DG_ROW_CAT_(a, b) a##b
#define DG_ROW_IF_(bit) DG_ROW_CAT_(DG_ROW_IF_, bit)
#define DG_ROW_IF_0(...)
#define DG_ROW_IF_1(...) __VA_ARGS__
#define DG_ROW_WHEN(Prefix, Parent) DG_ROW_IF_(DG_ROW_SELECTED_(DG_ROW_CAT_(Prefix, Parent)))
