local function work(n, rounds)
  local a, b = {}, {}
  for i = 0, n + 1 do
    a[i], b[i] = {}, {}
    for j = 0, n + 1 do
      a[i][j], b[i][j] = {}, {}
      for k = 0, n + 1 do
        a[i][j][k] = ((i * 7 + j * 3 + k) % 11) / 2
        b[i][j][k] = a[i][j][k]
      end
    end
  end
  for round = 1, rounds do
    for k = 1, n do
      for j = 1, n do
        for i = 1, n do
          b[i][j][k] = (a[i - 1][j][k] + a[i + 1][j][k] + a[i][j - 1][k] + a[i][j + 1][k]
                        + a[i][j][k - 1] + a[i][j][k + 1]) / 6
        end
      end
    end
    a, b = b, a
  end
  local sum = 0.0
  for i = 1, n do
    for j = 1, n do
      for k = 1, n do
        sum = sum + a[i][j][k] * ((i + j + k) % 5)
      end
    end
  end
  return math.floor(sum * 100)
end
print(work(22, 6))
