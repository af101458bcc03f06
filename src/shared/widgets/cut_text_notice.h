#pragma once

// A one-line field bounded by a maximum length cuts what is pasted, dropped or typed past it;
// this says so, with an information notice "Texte coupé à {a} caractères (le maximum)." over the
// field's screen, instead of losing the end without a word.

class QLineEdit;

// Watches `field` (once; a second call changes nothing) for as long as it lives.
void sayWhenCut(QLineEdit* field);
