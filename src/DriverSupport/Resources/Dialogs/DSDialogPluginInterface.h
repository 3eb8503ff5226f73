/* The C interface between the driver and its dialog plug-in (the only module that links a window toolkit).
 * Plain C structs with UTF-8 texts: the plug-in exports velmo_dialog_plugin_api, which answers the table of
 * the version asked for or null. The driver's callbacks never let an exception out. */
#ifndef VELMO_DS_DIALOG_PLUGIN_INTERFACE_H
#define VELMO_DS_DIALOG_PLUGIN_INTERFACE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define VELMO_DIALOG_PLUGIN_VERSION 2u
#define VELMO_DIALOG_PLUGIN_ENTRY "velmo_dialog_plugin_api"

    /* Control kinds. */
    enum
    {
        VELMO_CONTROL_LABEL = 1,
        VELMO_CONTROL_EDIT = 2,
        VELMO_CONTROL_CHECK_BOX = 3,
        VELMO_CONTROL_RADIO = 4,
        VELMO_CONTROL_BUTTON = 5,
        VELMO_CONTROL_DEFAULT_BUTTON = 6,
        VELMO_CONTROL_LIST = 7,
        VELMO_CONTROL_GROUP = 8,
        VELMO_CONTROL_MULTILINE = 9,
        /* An editable drop-down combo whose entries are kept sorted: get_text/set_text work on its edit field
         * (choosing an entry puts the entry's text there); it sends notification 7 just before its list opens
         * and 0x0300 when its text changes. */
        VELMO_CONTROL_COMBO = 10
    };

    /* Control styles. */
    enum
    {
        VELMO_STYLE_DIGITS = 1,
        VELMO_STYLE_PASSWORD = 2,
        VELMO_STYLE_READ_ONLY = 4,
        /* A radio button that starts a group. */
        VELMO_STYLE_GROUP_START = 8
    };

    /* One control: its id, kind, text ('&' marks the mnemonic) and styles. */
    typedef struct VelmoDialogControl
    {
        int32_t id;
        int32_t kind;
        const char* text;
        uint32_t style;
    } VelmoDialogControl;

    typedef struct VelmoDialogTemplate
    {
        int32_t dialogId;
        const char* caption;
        const VelmoDialogControl* controls;
        int32_t controlCount;
    } VelmoDialogTemplate;

    /* A shown dialog, owned by the plug-in. */
    typedef struct VelmoDialogView VelmoDialogView;

    /* The plug-in's operations on a shown dialog's controls. A text returned stays valid until the next call.
     */
    typedef struct VelmoDialogViewOps
    {
        const char* (*get_text)(VelmoDialogView* view, int32_t id);
        void (*set_text)(VelmoDialogView* view, int32_t id, const char* text);
        int (*is_checked)(VelmoDialogView* view, int32_t id);
        void (*set_checked)(VelmoDialogView* view, int32_t id, int checked);
        void (*enable)(VelmoDialogView* view, int32_t id, int enabled);
        void (*set_visible)(VelmoDialogView* view, int32_t id, int visible);
        void (*reset_list)(VelmoDialogView* view, int32_t id);
        void (*add_list_item)(VelmoDialogView* view, int32_t id, const char* text);
        int32_t (*get_selected_index)(VelmoDialogView* view, int32_t id);
        void (*select_index)(VelmoDialogView* view, int32_t id, int32_t index);
        void (*end_dialog)(VelmoDialogView* view, int32_t result);
        /* The dialog's window icon: one of the plug-in's icons by resource id (unknown ids are ignored). */
        void (*set_icon)(VelmoDialogView* view, int32_t icon_id);
    } VelmoDialogViewOps;

    /* The driver's side of a dialog: filled once shown, then told of each command (never of changes it made).
     */
    typedef struct VelmoDialogCallbacks
    {
        void* context;
        void (*initialize)(void* context, VelmoDialogView* view, const VelmoDialogViewOps* ops);
        void (*command)(void* context, VelmoDialogView* view, const VelmoDialogViewOps* ops, int32_t id,
                        int32_t notification);
    } VelmoDialogCallbacks;

    /* Picker kinds. */
    enum
    {
        VELMO_PICK_OPEN_FILE = 0,
        VELMO_PICK_SAVE_FILE = 1,
        VELMO_PICK_FOLDER = 2
    };

    typedef struct VelmoDialogPluginApi
    {
        uint32_t version;
        /* 1 when a dialog can be shown on this thread now; otherwise 0 and the reason in the buffer. */
        int (*can_show)(char* reason, size_t capacity);
        /* The result the dialog ended with; -1 when it could not be shown. */
        int32_t (*run_modal)(void* parent, const VelmoDialogTemplate* dialog,
                             const VelmoDialogCallbacks* callbacks);
        void (*show_warning)(void* parent, const char* caption, const char* text);
        /* 1 and a path to release with free_text when chosen; 0 when cancelled. filter:
         * "description|pattern". */
        int (*pick)(void* parent, int32_t kind, const char* title, const char* filter, const char* proposal,
                    char** out_path);
        /* The user's documents folder, else $HOME; release with free_text (null when neither is known). */
        char* (*documents_folder)(void);
        void (*free_text)(char* text);
        void (*set_busy_cursor)(int busy);
    } VelmoDialogPluginApi;

    typedef const VelmoDialogPluginApi* (*VelmoDialogPluginEntry)(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif
