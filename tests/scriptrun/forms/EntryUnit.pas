{$FORM TEntryForm, Entry.dfm}
// A dialog with a required field, its close query as authors write it: a
// cancel closes whatever the field holds, any other close only with the
// field filled in. Each query adds the modal result it saw to the caption.
procedure FormCloseQuery(Sender; var CanClose);
begin
  Caption := Caption + ' ' + IntToStr(ModalResult);
  if ModalResult <> mrCancel then
    CanClose := Amount.Text <> '';
end;

begin
end
