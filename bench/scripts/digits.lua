local function work(n, rounds)
  local a = {}
  local sum, len = 0, 1
  for round = 1, rounds do
    for i = 0, 2000 do a[i] = 0 end
    a[0] = 1
    len = 1
    for k = 2, n do
      local carry = 0
      for i = 0, len - 1 do
        local d = a[i] * k + carry
        a[i] = d % 10
        carry = d // 10
      end
      while carry > 0 do
        a[len] = carry % 10
        carry = carry // 10
        len = len + 1
      end
    end
    for i = 0, len - 1 do
      sum = (sum + a[i] * (i % 7 + 1)) % 1000000
    end
  end
  return sum * 10000 + len
end
print(work(450, 2))
