#pragma once

// The columns of the folder list (List_jpgInfo_model), as the proxy, the table and the main
// window name them.
namespace listcolumn {

enum Column {
    Name = 0,
    Type = 1,     // what follows the name's first dot; "Folder" for a folder
    Caption = 2,  // the captions, each after "; "
    Size = 3,     // KB
    Date = 4,     // last modified
    Category = 5, // the categories' names, each before "; "
    Rating = 6,
    Tooltip = 7,  // the captions' plain texts
    InFilter = 8, // "yes" for the names of the table filter (hidden)
    Shuffle = 9,  // sorted by the keys of the last shuffle (hidden)
    Count = 10
};

} // namespace listcolumn
