#pragma once

class ZComboBox;

// Makes mirror a second face of source: the same items (source's item model
// and its view's selection model), the same current index and the same
// enabled state, kept in step both ways. The mirror starts with source's
// enabled state and current index.
void mirrorComboBox(ZComboBox* source, ZComboBox* mirror);
