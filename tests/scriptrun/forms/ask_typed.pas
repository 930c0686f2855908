uses AskUnit;
var f, s;
begin
  f := TAskForm.Create(nil);
  // the user types
  WriteLn(f.ShowModal = mrOk);
  WriteLn(f.Edit1.Text);
  f.Free;
  s := 'none';
  WriteLn(InputQuery('Name', 'Again:', s));
  WriteLn(s);
  ShowMessage('Bye');
end
