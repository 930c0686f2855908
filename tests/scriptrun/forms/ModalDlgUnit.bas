#FORM TModalDlgForm, ModalDlg.dfm
' A dialog whose Open shows a log window while it waits.
USES LaterUnit
DIM Later

SUB OpenButtonClick(Sender)
  Later = TLaterForm.Create(Nothing)
  Later.Named("Later", 350, 20)
  Later.Show
END SUB
