{$FORM TAskForm, Ask.dfm}
// OK with an empty name says so; with a name it closes the form.
procedure Button1Click(Sender);
begin
  if Edit1.Text = '' then
    ShowMessage('Name is empty')
  else
    ModalResult := mrOk;
end;

// The user's part, when nobody is there: OK, a name, OK.
procedure Timer1Timer(Sender);
begin
  Timer1.Enabled := False;
  Button1.Click;
  Edit1.Text := 'Bob';
  Button1.Click;
end;

begin
end
