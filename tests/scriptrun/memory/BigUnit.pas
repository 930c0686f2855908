{$FORM TBigForm, Big.dfm}
procedure CloserTimer(Sender);
begin
  Closer.Enabled := False;
  ModalResult := mrOk;
end;

begin
end
