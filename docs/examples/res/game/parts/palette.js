// Included into pages by <include>: the text replaces the section, so this
// runs as part of the page's own script block.
var palette = { page: 0x102030, text: 0xffffff, panel: 0x24364f };
