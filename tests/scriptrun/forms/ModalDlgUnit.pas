{$FORM TModalDlgForm, ModalDlg.dfm}
// A dialog whose Open shows a log window while it waits.
uses LaterUnit;
var Later;

procedure OpenButtonClick(Sender);
begin
  Later := TLaterForm.Create(nil);
  Later.Named('Later', 350, 20);
  Later.Show;
end;

begin
end
